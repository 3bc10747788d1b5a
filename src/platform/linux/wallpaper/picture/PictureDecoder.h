#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Told about the rows at the top of a picture that are final while the rest is still being
// decoded, so it can start on them alongside the decoder.
class RowsWatcher
{
public:
    virtual ~RowsWatcher() = default;
    // On the decoding thread: the first `rows` rows of the Format_RGB32 picture at `bits` will
    // not change any more. The picture itself is what decodePicture returns.
    virtual void rowsReady(const uchar* bits, qsizetype bytesPerLine, QSize size, int rows) = 0;
    // The decoding failed and the rows are about to be freed: returns once nothing reads them.
    virtual void rowsGone() = 0;
};

// Reads a picture file into an opaque Format_RGB32 image, ready to be stretched onto monitors
// no larger than `fitSize`. A JPEG larger than that is decoded at the smallest of libjpeg's
// reduced scales that still covers `fitSize`, and `watcher`, if given, hears of its rows as they
// are done; other pictures larger than it are scaled down to it. Throws Failure naming the path
// and the reason when the file can't be used: among others, when its data end before its rows
// do, and when decoding it would take more than kMaxPictureBytes.
QImage decodePicture(const QString& path, const QSize& fitSize, RowsWatcher* watcher = nullptr);

// Lets decodePicture hear that a JPEG's data end before its rows do, which Qt's JPEG plugin only
// warns of, in its logging category: installs, process-wide, a message handler that takes those
// warnings on a thread decoding a picture and passes everything else on to the handler before
// it, and a logging category filter that keeps the plugin's warnings enabled. Once, at start-up
// (prepareImageReaders), before any picture is decoded; later calls do nothing.
void hearJpegReader();

// The picture stretched to `size`, aspect ignored, with its pixels in `format`.
QImage stretchPicture(const QImage& picture, const QSize& size, QImage::Format format);

// Whether stretchPicture draws a picture of `from` pixels at `to` by sampling it bilinearly:
// only then can it be drawn a band at a time, each from the rows of the picture above it.
bool stretchesByRows(const QSize& from, const QSize& to);
// How many rows at the top of a picture of `from` pixels are read to draw the rows above
// `bottom` of it stretched bilinearly to `to`.
int rowsNeeded(const QSize& from, const QSize& to, int bottom);
// Rows `top` to `top + into.height()` of the picture stretched bilinearly to `size`, drawn into
// `into`, a Format_RGB32 image as wide as `size`.
void stretchRows(const QImage& picture, const QSize& size, int top, QImage& into);

// The most memory one decoded picture may take; larger pictures are refused unread.
inline constexpr qint64 kMaxPictureBytes = 300LL * 1024 * 1024;

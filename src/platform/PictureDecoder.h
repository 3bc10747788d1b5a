#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Reads a picture file into an opaque Format_RGB32 image, ready to be stretched onto monitors
// no larger than `fitSize`. A JPEG larger than that is decoded at the smallest of libjpeg's
// reduced scales that still covers `fitSize`; other pictures larger than it are scaled down to
// it. Throws Failure naming the path and the reason when the file can't be used.
QImage decodePicture(const QString& path, const QSize& fitSize);

// The picture stretched to `size`, aspect ignored, with its pixels in `format`.
QImage stretchPicture(const QImage& picture, const QSize& size, QImage::Format format);

// The most memory one decoded picture may take; larger pictures are refused unread.
inline constexpr qint64 kMaxPictureBytes = 300LL * 1024 * 1024;

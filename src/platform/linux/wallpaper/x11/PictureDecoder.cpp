#include "platform/linux/wallpaper/x11/PictureDecoder.h"

#include "platform/Failure.h"
#include "platform/linux/wallpaper/x11/JpegFile.h"
#include "platform/linux/wallpaper/x11/ThreadSanitizer.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QScopeGuard>
#include <QtMath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sys/mman.h>

namespace {

[[noreturn]] void refuse(const QString& path, const QString& reason)
{
    throw Failure(
        QStringLiteral("Cannot use the picture \"%1\" as the wallpaper: %2").arg(path, reason));
}

// The smallest of libjpeg's M/8 scales, as M, at which a picture of `full` pixels still covers
// `request`.
int jpegEighths(const QSize& full, const QSize& request)
{
    const double f =
        qMin(double(full.width()) / request.width(), double(full.height()) / request.height());
    return qBound(1, qCeil(8 / f), 8);
}

// A black, fully transparent image whose pixels the kernel may back with 2 MB pages: the first
// touch of a picture of many megabytes then costs a handful of page faults instead of
// thousands. Falls back to an ordinary image when such memory can't be had.
QImage imageInLargePages(const QSize& size, QImage::Format format)
{
    constexpr size_t kLargePage = size_t(2) * 1024 * 1024;
    const int bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bytesPerLine = (qsizetype(size.width()) * bitsPerPixel + 31) / 32 * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    // Zeroed memory of its own rather than a QImage's (not fill(0), which makes pixels of
    // Format_RGB32 opaque); freed here too, where ThreadSanitizer sees it, as it does not see
    // what Qt frees (tests/tsan.supp).
    const auto ordinary = [&] {
        void* memory = bytes > 0 ? std::calloc(bytes, 1) : nullptr;
        if (!memory)
            return QImage();
        return QImage(
            static_cast<uchar*>(memory), size.width(), size.height(), bytesPerLine, format,
            [](void* pixels) { std::free(pixels); }, memory);
    };
    if (bytes < kLargePage)
        return ordinary();
    // Fresh anonymous memory reads as zeros; a page more is asked for, to align to one.
    const size_t length = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* mapped = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return ordinary();
    // The bytes before the first page boundary, and those after `length` from it, go back.
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const size_t head = (kLargePage - start % kLargePage) % kLargePage;
    void* memory = static_cast<char*>(mapped) + head;
    if (head > 0)
        munmap(mapped, head);
    munmap(static_cast<char*>(memory) + length, kLargePage - head);
#ifdef MADV_HUGEPAGE
    madvise(memory, length, MADV_HUGEPAGE); // only advice: without it the pages are just smaller
#endif
    // The cleanup function is given one pointer; the length rides along in a block of its own.
    struct Mapping
    {
        void* memory;
        size_t length;
    };
    return QImage(
        static_cast<uchar*>(memory), size.width(), size.height(), bytesPerLine, format,
        [](void* info) {
            const auto* mapping = static_cast<Mapping*>(info);
            // Unmapping is the last write to the pixels; ThreadSanitizer, which sees freeing
            // memory from the heap as one, is told (a thread still reading them races with it).
            tsanWritten(mapping->memory, mapping->length);
            munmap(mapping->memory, mapping->length);
            delete mapping;
        },
        new Mapping{memory, length});
}

qint64 bytesFor(const QSize& size, int bytesPerPixel = 4)
{
    return qint64(size.width()) * size.height() * bytesPerPixel;
}

// The wallpaper is opaque: transparent parts of a picture show black.
QImage opaque(QImage image)
{
    if (image.format() == QImage::Format_RGB32)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* pixel = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            pixel[x] |= 0xFF000000u; // premultiplied colour over black is the colour itself
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

// The picture turned or mirrored as its EXIF data say, as Qt's readers do it.
QImage transformed(QImage image, QImageIOHandler::Transformations how)
{
    if (how == QImageIOHandler::TransformationNone)
        return image;
    if (how == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = std::move(image).mirrored(how.testFlag(QImageIOHandler::TransformationMirror),
                                      how.testFlag(QImageIOHandler::TransformationFlip));
    if (how.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

} // namespace

QImage decodePicture(const QString& path, const QSize& fitSize, RowsWatcher* watcher)
{
    if (path.isEmpty())
        throw Failure(QStringLiteral("No picture file was given for the wallpaper"));
    const QFileInfo info(path);
    if (!info.exists())
        refuse(path, QStringLiteral("the file does not exist"));
    if (info.isDir())
        refuse(path, QStringLiteral("it is a folder, not a picture file"));
    if (info.size() == 0)
        refuse(path, QStringLiteral("the file is empty"));
    // Decoded straight from the file: a copy in memory first costs more than it saves.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(path, file.errorString());

    // The suffix is tried first, loading that one image plugin; only when it is wrong are all
    // plugins asked (some ms more, as each plugin and its library is loaded).
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isEmpty())
        refuse(path, QStringLiteral("it is not a picture this program can read (%1)")
                         .arg(reader.errorString()));

    // A JPEG is decoded here with libjpeg rather than by Qt's plugin, which takes a picture
    // whose data end before its rows do for a whole one, grey where the data are missing.
    const bool jpeg = reader.format() == QByteArrayLiteral("jpeg");
    std::optional<JpegFile> jpegFile;
    if (jpeg) {
        jpegFile.emplace(path);
        if (!jpegFile->readHeader() || jpegFile->size() != full)
            refuse(path, QStringLiteral("it is not a picture this program can read (%1)")
                             .arg(jpegFile->error()));
    }

    // Nothing larger than the largest monitor is ever needed. The reader's size is before the
    // EXIF rotation, so a rotated photo is fitted against the turned monitor.
    const QImageIOHandler::Transformations transformation = reader.transformation();
    const bool turned = transformation.testFlag(QImageIOHandler::TransformationRotate90);
    const QSize fit = turned ? fitSize.transposed() : fitSize;
    const QSize target = full.boundedTo(fit.isEmpty() ? full : fit);

    // A JPEG larger than that is decoded at the smallest of libjpeg's DCT scalings that still
    // covers it, which decodes only what that size needs. The rest of the way to the monitors
    // is left to stretchPicture.
    const int eighths = jpeg ? jpegEighths(full, target) : 8;
    qint64 needed = 0;
    if (jpeg) {
        needed = bytesFor(JpegFile::scaledSize(full, eighths));
        if (jpegFile->progressive())
            needed += bytesFor(full, 2 * jpegFile->components());
        if (target != full)
            needed += bytesFor(target);
    } else {
        // Qt decodes into the format the reader names, and scales in it: a 16-bit PNG takes 8
        // bytes a pixel. Fewer than 4 count as 4, as the picture ends up in Format_RGB32.
        const int bytesPerPixel =
            std::max(4, (QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel() + 7) / 8);
        needed = bytesFor(full, bytesPerPixel);
        if (target != full)
            needed += bytesFor(target, bytesPerPixel);
    }
    if (needed > kMaxPictureBytes)
        refuse(path, QStringLiteral("it is too large: %1x%2 pixels would need %3 MB to decode, "
                                    "more than the %4 MB allowed")
                         .arg(full.width())
                         .arg(full.height())
                         .arg(needed >> 20)
                         .arg(kMaxPictureBytes >> 20));

    QImage image;
    const uchar* decodedBits = nullptr;
    int handedOver = 0; // rows at the top of `image` the watcher has been told of
    if (jpeg) {
        image = imageInLargePages(JpegFile::scaledSize(full, eighths), QImage::Format_RGB32);
        if (image.isNull())
            refuse(path, QStringLiteral("there is not enough memory to decode it"));
        decodedBits = image.constBits();
        // Rows turned or mirrored after decoding are not yet where they will be; a picture no
        // larger than the monitors is quick to decode, and is drawn once it is whole.
        const bool watched =
            watcher && target != full && transformation == QImageIOHandler::TransformationNone;
        // The watcher may be reading rows of the image: it has to let go of them before the
        // image can go with a failure.
        auto letGo = qScopeGuard([&] {
            if (handedOver > 0)
                watcher->rowsGone();
        });
        // Here rows are handed over to the watcher, which reads them on a thread of its own
        // while the rows below are still being written. That is right only as long as
        //  - JpegFile::decode writes each row of the image once, top to bottom, and a row it
        //    says is done is not written again; and
        //  - whatever the watcher reads of a picture stays inside the rows handed over: for
        //    the bilinear stretch, the rows rowsNeeded() counts (stretchRows).
        // Neither libjpeg's writes nor the painter's reads are seen by ThreadSanitizer, so the
        // rows are announced as written here, when handed over, and as read where they are
        // stretched: a row read before it was handed over, or after the image was freed, is
        // reported as a data race. tst_picturedecoder checks that reported rows do not change
        // afterwards and that the bilinear stretch reads no row past those rowsNeeded() counts.
        const auto rowsDone = [&](int rows) {
            if (!watched || rows <= handedOver)
                return;
            const qsizetype bytesPerLine = image.bytesPerLine();
            tsanWritten(decodedBits + handedOver * bytesPerLine,
                        size_t(rows - handedOver) * size_t(bytesPerLine));
            handedOver = rows;
            watcher->rowsReady(decodedBits, bytesPerLine, image.size(), rows);
        };
        switch (jpegFile->decode(eighths, image, rowsDone)) {
        case JpegFile::Outcome::Whole:
            break;
        case JpegFile::Outcome::CutShort:
            refuse(path, QStringLiteral("the file is incomplete: its picture data is cut short"));
        case JpegFile::Outcome::Damaged:
            refuse(path, QStringLiteral("the picture data is damaged (%1)").arg(jpegFile->error()));
        }
        letGo.dismiss();
        image = transformed(std::move(image), transformation);
    } else {
        if (!reader.read(&image) || image.isNull())
            refuse(path,
                   QStringLiteral("the picture data is damaged (%1)").arg(reader.errorString()));
        // Other pictures come whole; one larger than the monitors is brought down to them now
        // rather than kept at its full size until it is shown.
        const QSize shown = turned ? target.transposed() : target;
        if (image.size() != shown)
            image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage picture = opaque(std::move(image));
    // The rows not handed over yet are final too, and are handed over with the picture itself.
    const int from = picture.constBits() == decodedBits ? handedOver : 0;
    tsanWritten(picture.constBits() + from * picture.bytesPerLine(),
                size_t(picture.height() - from) * size_t(picture.bytesPerLine()));
    return picture;
}

bool stretchesByRows(const QSize& from, const QSize& to)
{
    // Bilinear sampling misses no detail while the picture is at most twice the size it is
    // drawn at, and costs a tenth of the area-averaging scale needed beyond that.
    return from.width() <= 2 * to.width() && from.height() <= 2 * to.height();
}

int rowsNeeded(const QSize& from, const QSize& to, int bottom)
{
    // Row y samples the picture at (y + 0.5) * scale - 0.5 and the row below that; one more
    // row covers the rounding of the fixed-point steps.
    const double centre = (bottom - 0.5) * from.height() / to.height() - 0.5;
    return std::clamp(int(std::floor(centre)) + 3, 1, from.height());
}

void stretchRows(const QImage& picture, const QSize& size, int top, QImage& into)
{
    // The rows the bilinear fetch reads for these rows of the stretched picture (above the
    // first, one row more for the fixed-point steps), for ThreadSanitizer: the drawing thread
    // reads them while the rows below are decoded (decodePicture).
    const int first = std::max(0, rowsNeeded(picture.size(), size, top) - 4);
    const int end = rowsNeeded(picture.size(), size, top + into.height());
    tsanRead(picture.constScanLine(first), size_t(end - first) * size_t(picture.bytesPerLine()));

    QPainter painter(&into);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.translate(0, -top);
    painter.drawImage(QRect(QPoint(), size), picture);
}

QImage stretchPicture(const QImage& picture, const QSize& size, QImage::Format format)
{
    if (picture.size() == size || !stretchesByRows(picture.size(), size))
        tsanRead(picture.constBits(), size_t(picture.sizeInBytes()));
    if (picture.size() == size)
        return picture.convertToFormat(format);
    if (!stretchesByRows(picture.size(), size)) {
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(format);
    }
    QImage stretched = imageInLargePages(size, QImage::Format_RGB32);
    stretchRows(picture, size, 0, stretched);
    if (stretched.format() != format)
        stretched.convertTo(format);
    return stretched;
}

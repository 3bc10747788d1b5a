#pragma once

// JPEG files made for the tests: photo-like ones, large enough that the decoder reads them in
// many pieces, and the edits that turn or damage them.

#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QIODevice>
#include <QString>

#include <random>

// A smooth play of colours under fine grain, like a photo: `size` pixels, saved as a JPEG of
// high quality at `path`. Two seeds give two different pictures.
inline bool savePhotoLikeJpeg(const QString& path, QSize size, unsigned seed = 1)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grain(-24, 24);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int r = (x * 255 / size.width() + int(seed) * 40) % 256;
            const int g = y * 255 / size.height();
            const int b = ((x + y) * 255 / (size.width() + size.height()) + 128) % 256;
            line[x] = qRgb(qBound(0, r + grain(random), 255), qBound(0, g + grain(random), 255),
                           qBound(0, b + grain(random), 255));
        }
    }
    return image.save(path, "JPEG", 92);
}

// An APP1 segment whose EXIF data holds only an orientation, right after the JPEG's SOI.
inline QByteArray withExifOrientation(const QByteArray& jpeg, quint16 orientation)
{
    QByteArray exif("Exif\0\0MM\0\x2A\0\0\0\x08", 14);
    QDataStream out(&exif, QIODevice::Append);
    out.setByteOrder(QDataStream::BigEndian);
    out << quint16(1) << quint16(0x0112) << quint16(3) << quint32(1) << orientation << quint16(0)
        << quint32(0);
    QByteArray segment("\xFF\xE1", 2);
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xFF);
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

// A second SOI marker halfway into the picture data, which libjpeg finds only once it has
// decoded the rows above it, and which it cannot go past.
inline QByteArray withMarkerHalfway(QByteArray jpeg)
{
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    if (scan < 0)
        return {};
    const qsizetype halfway = scan + (jpeg.size() - scan) / 2;
    jpeg.replace(halfway, 4, QByteArray("\xFF\xD8\xFF\xD8", 4));
    return jpeg;
}

// The picture data cut at `fraction` of the way through and an end-of-image marker put after
// the cut: a file that ends as a whole one does, with rows still to come.
inline QByteArray cutWithEndMarker(const QByteArray& jpeg, double fraction)
{
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    if (scan < 0)
        return {};
    QByteArray cut = jpeg.left(scan + qsizetype(double(jpeg.size() - scan) * fraction));
    // Not halfway into a marker or a stuffed 0xFF 0x00.
    while (cut.endsWith('\xFF'))
        cut.chop(1);
    return cut + QByteArray("\xFF\xD9", 2);
}

// The same JPEG with a baseline frame header claiming `size` pixels: its data cover only the
// first rows of them.
inline QByteArray withClaimedSize(QByteArray jpeg, QSize size)
{
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return {};
    // FF C0, length (2), precision (1), then height and width, big-endian.
    jpeg[frame + 5] = char(size.height() >> 8);
    jpeg[frame + 6] = char(size.height() & 0xFF);
    jpeg[frame + 7] = char(size.width() >> 8);
    jpeg[frame + 8] = char(size.width() & 0xFF);
    return jpeg;
}

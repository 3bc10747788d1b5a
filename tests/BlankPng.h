#pragma once

#include <QFile>
#include <QSize>
#include <QString>
#include <QtEndian>

#include <zlib.h>

// A real PNG of `size` pixels, RGBA with `bits` (8 or 16) a channel, every pixel transparent
// black: a file of a few hundred kilobytes that decodes into hundreds of megabytes. Written a
// row at a time, so making it takes next to no memory. False when it can't be written.
inline bool writeBlankPng(const QString& path, QSize size, int bits)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto chunk = [&file](const char* type, const QByteArray& data) {
        QByteArray bytes(4, '\0');
        qToBigEndian(quint32(data.size()), bytes.data());
        const QByteArray typed = QByteArray(type, 4) + data;
        QByteArray crc(4, '\0');
        qToBigEndian(quint32(::crc32(0, reinterpret_cast<const Bytef*>(typed.constData()),
                                     uInt(typed.size()))),
                     crc.data());
        return file.write(bytes + typed + crc) == 12 + data.size();
    };
    QByteArray header(13, '\0');
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = char(bits);
    header[9] = 6; // RGBA
    if (file.write("\x89PNG\r\n\x1a\n", 8) != 8 || !chunk("IHDR", header))
        return false;

    // One row: its filter byte (none) and its pixels, all zero.
    const QByteArray row(1 + qsizetype(size.width()) * 4 * bits / 8, '\0');
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        return false;
    QByteArray compressed;
    char out[1 << 16];
    bool written = true;
    for (int y = 0; y <= size.height() && written; ++y) {
        const bool last = y == size.height();
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        stream.avail_in = last ? 0 : uInt(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
        if (compressed.size() >= (1 << 20) || last) {
            written = chunk("IDAT", compressed);
            compressed.clear();
        }
    }
    deflateEnd(&stream);
    return written && chunk("IEND", {});
}

#include "platform/linux/wallpaper/x11/JpegFile.h"

#include <QFile>
#include <QSysInfo>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>

// After <cstdio> and <cstddef>: jpeglib.h uses FILE and size_t without declaring them.
#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports an error by calling error_exit, which must not return: it jumps back to the
// setjmp() of the JpegFile function that called into libjpeg. Between the two are only
// libjpeg's own frames, so no C++ object is skipped on the way out.
struct JpegReading
{
    explicit JpegReading(const QString& path) : file(path) {}

    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    std::jmp_buf failed{};
    QFile file;
    bool created = false;    // jpeg_create_decompress has run: jpeg_destroy_decompress must
    bool headerRead = false; // the markers up to the first scan made sense
    bool fileEnded = false;  // libjpeg wanted more of the file than there was
    bool cutShort = false;   // rows still needed data when the picture's data ended
    char message[JMSG_LENGTH_MAX] = {};
    // Large enough that libjpeg-turbo's fast Huffman decoder, which wants whole MCUs of data
    // in the buffer, is the one that runs nearly all the time.
    JOCTET buffer[64 * 1024] = {};
};

namespace {

JpegReading& readingOf(j_common_ptr info)
{
    return *static_cast<JpegReading*>(info->client_data);
}

JpegReading& readingOf(j_decompress_ptr info)
{
    return *static_cast<JpegReading*>(info->client_data);
}

[[noreturn]] void giveUp(j_common_ptr info)
{
    JpegReading& reading = readingOf(info);
    (*info->err->format_message)(info, reading.message);
    std::longjmp(reading.failed, 1);
}

void warned(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    ++info->err->num_warnings;
    // The entropy-coded data stopped at the end-of-image marker while the rows still needed
    // more. libjpeg would make up the rest of the picture as flat grey; nothing more can come
    // after that marker, so the picture ends here, however many rows it claims.
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (info->err->msg_code == JWRN_HIT_MARKER && decompress->unread_marker == JPEG_EOI) {
        JpegReading& reading = readingOf(info);
        reading.cutShort = true;
        (*info->err->format_message)(info, reading.message);
        std::longjmp(reading.failed, 1);
    }
}

void quiet(j_common_ptr /*info*/) {}

void startSource(j_decompress_ptr /*info*/) {}

boolean fillSource(j_decompress_ptr info)
{
    JpegReading& reading = readingOf(info);
    const qint64 count =
        reading.file.read(reinterpret_cast<char*>(reading.buffer), qint64(sizeof reading.buffer));
    if (count > 0) {
        info->src->next_input_byte = reading.buffer;
        info->src->bytes_in_buffer = size_t(count);
        return TRUE;
    }
    // As libjpeg's own sources do at the end of a file: an end-of-image marker, so it stops.
    reading.fileEnded = true;
    static const JOCTET end[] = {0xFF, JPEG_EOI};
    info->src->next_input_byte = end;
    info->src->bytes_in_buffer = sizeof end;
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr& source = *info->src;
    if (size_t(count) <= source.bytes_in_buffer) {
        source.next_input_byte += count;
        source.bytes_in_buffer -= size_t(count);
        return;
    }
    // Past the end of the file the next read finds nothing, and the file has ended.
    JpegReading& reading = readingOf(info);
    const qint64 beyond = qint64(count) - qint64(source.bytes_in_buffer);
    source.bytes_in_buffer = 0;
    reading.file.seek(reading.file.pos() + beyond);
}

void endSource(j_decompress_ptr /*info*/) {}

// The pixels of Format_RGB32 as bytes in memory, with the fourth set to 0xFF.
constexpr J_COLOR_SPACE kRgb32 =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// Rows asked of libjpeg at a time; it hands over up to the rest of the MCU row it is in.
constexpr JDIMENSION kRowsAtOnce = 16;

} // namespace

JpegFile::JpegFile(const QString& path) : m_reading(std::make_unique<JpegReading>(path)) {}

JpegFile::~JpegFile()
{
    if (m_reading->created)
        jpeg_destroy_decompress(&m_reading->info);
}

bool JpegFile::readHeader()
{
    JpegReading& r = *m_reading;
    if (r.created)
        return r.headerRead;
    // Unbuffered: libjpeg's buffer is the only one.
    if (!r.file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        qstrncpy(r.message, qPrintable(r.file.errorString()), sizeof r.message);
        return false;
    }
    r.info.err = jpeg_std_error(&r.errors);
    r.errors.error_exit = giveUp;
    r.errors.emit_message = warned;
    r.errors.output_message = quiet;
    r.info.client_data = &r; // kept by jpeg_create_decompress, as info.err is
    if (setjmp(r.failed))
        return false;
    jpeg_create_decompress(&r.info);
    r.created = true;
    r.source.init_source = startSource;
    r.source.fill_input_buffer = fillSource;
    r.source.skip_input_data = skipSource;
    r.source.resync_to_restart = jpeg_resync_to_restart;
    r.source.term_source = endSource;
    r.info.src = &r.source;
    if (jpeg_read_header(&r.info, TRUE) != JPEG_HEADER_OK) {
        qstrncpy(r.message, "no picture in the JPEG data", sizeof r.message);
        return false;
    }
    r.headerRead = true;
    return true;
}

QSize JpegFile::size() const
{
    return QSize(int(m_reading->info.image_width), int(m_reading->info.image_height));
}

bool JpegFile::progressive() const
{
    return m_reading->info.progressive_mode != FALSE;
}

int JpegFile::components() const
{
    return m_reading->info.num_components;
}

QSize JpegFile::scaledSize(QSize full, int eighths)
{
    return QSize((full.width() * eighths + 7) / 8, (full.height() * eighths + 7) / 8);
}

JpegFile::Outcome JpegFile::decode(int eighths, QImage& image,
                                   const std::function<void(int rows)>& rowsDone)
{
    JpegReading& r = *m_reading;
    jpeg_decompress_struct& info = r.info;
    if (!r.headerRead) {
        qstrncpy(r.message, "its header was not read", sizeof r.message);
        return Outcome::Damaged;
    }
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    if (setjmp(r.failed))
        return r.cutShort ? Outcome::CutShort : Outcome::Damaged;

    info.scale_num = unsigned(eighths);
    info.scale_denom = 8;
    // libjpeg turns YCCK into CMYK but not CMYK into RGB; that is done here, as Qt does it,
    // for the inverted CMYK that Adobe's programs write.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : kRgb32;
    jpeg_calc_output_dimensions(&info);
    if (image.format() != QImage::Format_RGB32 || int(info.output_width) != image.width() ||
        int(info.output_height) != image.height()) {
        qstrncpy(r.message, "the image to decode into does not fit the picture", sizeof r.message);
        return Outcome::Damaged;
    }
    jpeg_start_decompress(&info);
    // libjpeg's own memory, freed with it, whichever way this ends.
    const JSAMPARRAY cmykRow =
        cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                         info.output_width * 4, 1)
             : nullptr;
    while (info.output_scanline < info.output_height) {
        const JDIMENSION top = info.output_scanline;
        if (cmyk) {
            jpeg_read_scanlines(&info, cmykRow, 1);
            const JSAMPLE* in = cmykRow[0];
            auto* out = reinterpret_cast<QRgb*>(bits + qsizetype(top) * bytesPerLine);
            for (JDIMENSION x = 0; x < info.output_width; ++x, in += 4) {
                const int k = in[3];
                out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
            }
        } else {
            JSAMPROW rows[kRowsAtOnce];
            const JDIMENSION count = std::min(kRowsAtOnce, info.output_height - top);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = bits + qsizetype(top + i) * bytesPerLine;
            jpeg_read_scanlines(&info, rows, count);
        }
        rowsDone(int(info.output_scanline));
    }
    jpeg_finish_decompress(&info);
    // Every row was there, but the file ended before the end-of-image marker: it was cut.
    return r.fileEnded ? Outcome::CutShort : Outcome::Whole;
}

QString JpegFile::error() const
{
    return QString::fromLocal8Bit(m_reading->message);
}

#include "platform/linux/wallpaper/picture/PictureDecoder.h"

#include "platform/Failure.h"
#include "platform/linux/wallpaper/picture/ThreadSanitizer.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QScopeGuard>
#include <QtMath>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

[[noreturn]] void refuse(const QString& path, const QString& reason)
{
    throw Failure(
        QStringLiteral("Cannot use the picture \"%1\" as the wallpaper: %2").arg(path, reason));
}

// What has to be known about a JPEG before handing it to the decoder.
struct JpegLayout
{
    bool understood = false; // the markers up to the first scan made sense
    // There are data enough for the rows the frame header claims, as far as can be told
    // without decoding, and an end-of-image marker follows them.
    bool complete = false;
    bool progressive = false; // libjpeg then holds every coefficient of the picture in memory
    int components = 3;
};

// The fewest bytes of picture data a baseline or extended sequential JPEG frame (SOF0, SOF1)
// can be coded in, from its header `frame` (after the length): every 8x8 block of every
// component takes a Huffman code for its DC difference and one for its end of block, or for an
// AC coefficient, each at least a bit long. 0 when the header does not tell.
qint64 leastSequentialScanBytes(const uchar* frame, qsizetype length)
{
    // Precision, height, width, the number of components, then three bytes each.
    if (length < 6)
        return 0;
    const qint64 height = (qint64(frame[1]) << 8) | frame[2];
    const qint64 width = (qint64(frame[3]) << 8) | frame[4];
    const int components = frame[5];
    if (components == 0 || length < 6 + 3 * qsizetype(components))
        return 0;
    // Each component's identifier, its sampling factors (horizontal in the high nibble,
    // vertical in the low) and its table.
    const uchar* const first = frame + 6;
    const uchar* const last = first + 3 * qsizetype(components);
    int maxH = 1;
    int maxV = 1;
    for (const uchar* component = first; component != last; component += 3) {
        const int h = component[1] >> 4;
        const int v = component[1] & 0x0F;
        if (h < 1 || h > 4 || v < 1 || v > 4)
            return 0;
        maxH = std::max(maxH, h);
        maxV = std::max(maxV, v);
    }
    // The blocks of each component, without those that only pad out the last MCUs.
    qint64 blocks = 0;
    for (const uchar* component = first; component != last; component += 3) {
        const qint64 columns = (width * (component[1] >> 4) + maxH - 1) / maxH;
        const qint64 rows = (height * (component[1] & 0x0F) + maxV - 1) / maxV;
        blocks += ((columns + 7) / 8) * ((rows + 7) / 8);
    }
    return (blocks + 3) / 4; // two bits a block
}

// Walks the markers up to the first scan, then looks for the end-of-image marker from the end.
// Reads only those parts of the file, through its own handle, and at most a frame header's
// worth of it at a time.
JpegLayout inspectJpeg(const QString& path)
{
    JpegLayout layout;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return layout;
    const qint64 size = file.size();
    const auto readAt = [&file](qint64 at, uchar* to, qint64 count) {
        return file.seek(at) && file.read(reinterpret_cast<char*>(to), count) == count;
    };
    uchar bytes[8];
    if (!readAt(0, bytes, 2) || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return layout;
    uchar frame[6 + 3 * 255]; // the most a frame header says: 255 components
    qint64 leastScanBytes = 0;
    qint64 at = 2;
    bool scan = false;
    while (!scan && readAt(at, bytes, 4)) {
        if (bytes[0] != 0xFF)
            return layout;
        const uchar marker = bytes[1];
        if (marker == 0xFF) { // fill byte before the marker proper
            ++at;
            continue;
        }
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        const qint64 length = (qint64(bytes[2]) << 8) | bytes[3];
        if (length < 2 || at + length > size)
            return layout;
        const bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            layout.progressive = (marker & 0x03) == 0x02;
            if (length >= 8 && readAt(at + 7, bytes, 1))
                layout.components = bytes[0];
            // In a progressive frame runs of empty blocks make even tiny picture data legal,
            // and an arithmetic-coded one has no Huffman codes to count.
            leastScanBytes = 0;
            if (marker == 0xC0 || marker == 0xC1) {
                const qsizetype count = std::min<qsizetype>(length - 2, sizeof frame);
                if (readAt(at + 2, frame, count))
                    leastScanBytes = leastSequentialScanBytes(frame, count);
            }
        }
        at += length;
        scan = marker == 0xDA;
    }
    if (!scan)
        return layout;
    layout.understood = true;
    // Stuffed bytes, restart markers, the headers of later scans and whatever follows the end
    // marker only add to what is counted as picture data here.
    if (size - at < leastScanBytes)
        return layout;

    // In scan data a 0xFF byte is only ever followed by 0x00 or a restart marker, so an FF D9
    // after the first scan header ends the picture. It is nearly always in the last bytes;
    // some cameras append data after it, hence the search backwards.
    constexpr qint64 kBlock = qint64(64) * 1024;
    QByteArray block;
    for (qint64 end = size; end - at >= 2 && !layout.complete;) {
        const qint64 begin = std::max(at, end - kBlock);
        // One byte of overlap with the block after, so a marker across the edge is seen.
        const qint64 count = std::min(end + 1, size) - begin;
        block.resize(count);
        if (!readAt(begin, reinterpret_cast<uchar*>(block.data()), count))
            return layout;
        for (qsizetype i = count - 2; i >= 0 && !layout.complete; --i)
            layout.complete = uchar(block[i]) == 0xFF && uchar(block[i + 1]) == 0xD9;
        end = begin;
    }
    return layout;
}

// Qt's JPEG plugin passes libjpeg's warnings on in this logging category, and they are all it
// says of a picture whose data end before its rows do: libjpeg paints the rows left grey, and
// the reading succeeds.
constexpr char kJpegCategory[] = "qt.gui.imageio.jpeg";

// What the JPEG plugin warned of while this thread decoded a picture.
struct JpegWarnings
{
    bool dataEndedEarly = false;
};

// The decoding on this thread, if any, that the JPEG plugin's warnings are about.
thread_local JpegWarnings* t_decoding = nullptr;

// The message handler and logging category filter in place before hearJpegReader's; both are
// set once, before any picture is decoded.
std::atomic<QtMessageHandler> g_nextHandler = nullptr;
QLoggingCategory::CategoryFilter g_nextFilter = nullptr;
// Whether the JPEG plugin's warnings are shown by the logging rules before ours.
std::atomic<bool> g_jpegWarningsShown{true};

// The JPEG plugin's warnings stay enabled whatever the rules say; only whether they are shown
// follows them.
void keepJpegWarnings(QLoggingCategory* category)
{
    if (g_nextFilter)
        g_nextFilter(category);
    if (qstrcmp(category->categoryName(), kJpegCategory) == 0) {
        g_jpegWarningsShown = category->isWarningEnabled();
        category->setEnabled(QtWarningMsg, true);
    }
}

void hearJpegWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && qstrcmp(context.category, kJpegCategory) == 0) {
        // libjpeg's "Corrupt JPEG data: premature end of data segment" when the data stop at a
        // marker (Qt's plugin puts an end marker where the file ends), and its "Premature end
        // of JPEG file". libjpeg passes on only the first warning of a picture: one whose data
        // end early after an earlier warning, of bytes it skipped say, is not told here.
        if (t_decoding && message.contains(QLatin1String("premature end"), Qt::CaseInsensitive)) {
            t_decoding->dataEndedEarly = true;
            return;
        }
        if (!g_jpegWarningsShown)
            return;
    }
    if (const QtMessageHandler next = g_nextHandler)
        next(type, context, message);
}

// Makes `warnings` hear of what the JPEG plugin warns of on this thread while it lasts.
class HearingJpegWarnings
{
public:
    explicit HearingJpegWarnings(JpegWarnings& warnings) : m_outer(t_decoding)
    {
        t_decoding = &warnings;
    }
    ~HearingJpegWarnings() { t_decoding = m_outer; }
    HearingJpegWarnings(const HearingJpegWarnings&) = delete;
    HearingJpegWarnings& operator=(const HearingJpegWarnings&) = delete;

private:
    JpegWarnings* m_outer;
};

// The size Qt's JPEG plugin decodes at before its own final scaling, when asked for `request`:
// the smallest libjpeg M/8 scale that still covers the request.
QSize jpegDecodeSize(const QSize& full, const QSize& request)
{
    const double f =
        qMin(double(full.width()) / request.width(), double(full.height()) / request.height());
    const int eighths = qBound(1, qCeil(8 / f), 8);
    return QSize((full.width() * eighths + 7) / 8, (full.height() * eighths + 7) / 8);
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

// The picture file, watched while the JPEG plugin decodes from it into a prepared image. The
// plugin reads on when every row before the one it is decoding has been converted, on the
// decoding thread, so each read is a moment to count the finished rows and hand them on. A row
// is finished once its first pixel is opaque: the plugin fills rows top to bottom and in
// Format_RGB32, always opaque, into memory that was transparent black.
class WatchedFile final : public QFile
{
public:
    explicit WatchedFile(const QString& path) : QFile(path) {}

    void watch(const QImage& image, RowsWatcher* watcher)
    {
        m_image = &image;
        m_bits = image.constBits();
        m_watcher = watcher;
    }
    bool reported() const { return m_rows > 0; }

    // The decoding is done and `picture` is what came of it: the rows of it not handed on yet
    // are final too, and are handed on with the picture itself.
    void decoded(const QImage& picture) const
    {
        const int from = picture.constBits() == m_bits ? m_rows : 0;
        tsanWritten(picture.constBits() + from * picture.bytesPerLine(),
                    size_t(picture.height() - from) * size_t(picture.bytesPerLine()));
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        count();
        return QFile::readData(data, maxSize);
    }

private:
    // Here rows are handed over to the watcher, which reads them on a thread of its own while
    // the rows below are still being written. That is right only as long as
    //  - Qt's JPEG plugin decodes into the very image it is given (QImageReader::read into a
    //    prepared image of the size and format it decodes to), writing each row once, top to
    //    bottom, and never frees or replaces that image while decoding; and
    //  - whatever the watcher reads of a picture stays inside the rows handed over: for the
    //    bilinear stretch, the rows rowsNeeded() counts (stretchRows).
    // Neither libjpeg's writes nor the painter's reads are seen by ThreadSanitizer, so the rows
    // are announced as written here, when handed over, and as read where they are stretched:
    // a row read before it was handed over, or after the image was freed, is reported as a
    // data race. tst_picturedecoder checks that reported rows do not change afterwards and
    // that the bilinear stretch reads no row past those rowsNeeded() counts.
    void count()
    {
        // The plugin may have put an image of its own in place of the one prepared.
        if (!m_watcher || m_image->constBits() != m_bits)
            return;
        const int before = m_rows;
        const qsizetype bytesPerLine = m_image->bytesPerLine();
        while (m_rows < m_image->height() &&
               qAlpha(*reinterpret_cast<const QRgb*>(m_bits + m_rows * bytesPerLine)) == 0xFF)
            ++m_rows;
        if (m_rows > before) {
            tsanWritten(m_bits + before * bytesPerLine, size_t((m_rows - before) * bytesPerLine));
            m_watcher->rowsReady(m_bits, bytesPerLine, m_image->size(), m_rows);
        }
    }

    const QImage* m_image = nullptr;
    const uchar* m_bits = nullptr;
    RowsWatcher* m_watcher = nullptr;
    int m_rows = 0;
};

qint64 bytesFor(const QSize& size, int bytesPerPixel = 4)
{
    return qint64(size.width()) * size.height() * bytesPerPixel;
}

int bytesPerPixel(QImage::Format format)
{
    return (QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8;
}

// The format a picture the image plugin gives in `decoded` is scaled and made opaque in: those
// QImage's smooth scaling works in. It would convert any other into one of them itself, into a
// copy it makes for the purpose.
QImage::Format workingFormat(QImage::Format decoded)
{
    switch (decoded) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64_Premultiplied:
        return decoded;
    case QImage::Format_ARGB32:
        return QImage::Format_ARGB32_Premultiplied;
    case QImage::Format_RGBA64:
        return QImage::Format_RGBA64_Premultiplied;
    default:
        return QImage::toPixelFormat(decoded).alphaUsage() == QPixelFormat::UsesAlpha
                   ? QImage::Format_ARGB32_Premultiplied
                   : QImage::Format_RGB32;
    }
}

// Whether Qt turns a picture in `decoded` into `working` in the memory it is in: it can
// premultiply the pixels it holds where they are, so a PNG with an alpha channel needs no
// second copy of itself.
bool convertsInPlace(QImage::Format decoded, QImage::Format working)
{
    return decoded == working ||
           (decoded == QImage::Format_ARGB32 && working == QImage::Format_ARGB32_Premultiplied) ||
           (decoded == QImage::Format_RGBA64 && working == QImage::Format_RGBA64_Premultiplied);
}

// The most memory decoding a picture other than a JPEG takes at any one moment, in bytes, for
// a picture of `full` pixels that the plugin gives in `decoded`, is shown at `shown` and
// stretched to at most `fit`. Step by step: the picture as the plugin gives it, and its copy
// when the reader turns it; the picture in the working format (a copy unless converted in
// place); scaled to `shown` beside it unless it is that size already; made opaque, in a copy
// when it is in a 64-bit format; and stretched over a monitor, in a copy of the monitor's size.
qint64 decodingPeak(const QSize& full, QImage::Format decoded, bool turnedByReader,
                    const QSize& shown, const QSize& fit)
{
    const QImage::Format working = workingFormat(decoded);
    const int from = bytesPerPixel(decoded);
    const int to = bytesPerPixel(working);
    const qint64 read = bytesFor(full, from) * (turnedByReader ? 2 : 1);
    const qint64 converted =
        bytesFor(full, from) + (convertsInPlace(decoded, working) ? 0 : bytesFor(full, to));
    const qint64 scaled = bytesFor(full, to) + (full == shown ? 0 : bytesFor(shown, to));
    const bool opaqueInPlace =
        working == QImage::Format_RGB32 || working == QImage::Format_ARGB32_Premultiplied;
    const qint64 opaque = bytesFor(shown, to) + (opaqueInPlace ? 0 : bytesFor(shown));
    const qint64 stretched = bytesFor(shown) + bytesFor(fit);
    return std::max({read, converted, scaled, opaque, stretched});
}

// The memory the process holds now, in bytes: a decoding adds to it. Under a sanitizer the
// resident size is mostly the sanitizer's own (shadow memory, quarantine), and says nothing of
// what the program holds: nothing is counted there.
qint64 residentBytes()
{
#ifdef PICTAVO_SANITIZED
    return 0;
#else
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // Its size, then how much of it is resident, in pages.
    const QList<QByteArray> pages = statm.readLine().split(' ');
    return pages.size() > 1 ? pages[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
#endif
}

// The wallpaper is opaque: transparent parts of a picture show black. A picture in its working
// format is made so in place, but for a 64-bit one, which is copied into 32 bits.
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
    // What the JPEG plugin warns of from here on, reading the header included, is about this
    // picture.
    JpegWarnings warnings;
    const HearingJpegWarnings hearing(warnings);
    // Decoded straight from the file: a copy in memory first costs more than it saves.
    WatchedFile file(path);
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

    const bool jpeg = reader.format() == QByteArrayLiteral("jpeg");
    JpegLayout layout;
    if (jpeg) {
        layout = inspectJpeg(path);
        // libjpeg only warns about a missing end and paints the rest grey; that is no wallpaper.
        // Here it is refused before any of it is decoded, if that can be told from the file.
        if (layout.understood && !layout.complete)
            refuse(path, QStringLiteral("the file is incomplete: its picture data is cut short"));
    }

    // Nothing larger than the largest monitor is ever needed. The reader's size is before the
    // EXIF rotation, so a rotated photo is fitted against the turned monitor.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize fit = turned ? fitSize.transposed() : fitSize;
    const QSize target = full.boundedTo(fit.isEmpty() ? full : fit);

    const QSize shown = turned ? target.transposed() : target;
    qint64 needed = 0;
    if (jpeg) {
        needed = bytesFor(target == full ? full : jpegDecodeSize(full, target));
        if (layout.progressive)
            needed += bytesFor(full, 2 * layout.components);
        if (target != full)
            needed += bytesFor(target);
    } else {
        // Qt decodes into the format the reader names: a 16-bit PNG takes 8 bytes a pixel. A
        // plugin that does not say is taken to give 4, in Format_RGB32. The reader's size is
        // before the EXIF rotation, as the scaling is.
        const QImage::Format decoded = reader.imageFormat() == QImage::Format_Invalid
                                           ? QImage::Format_RGB32
                                           : reader.imageFormat();
        needed = decodingPeak(full, decoded,
                              reader.transformation() != QImageIOHandler::TransformationNone,
                              target, fit.isEmpty() ? target : fit);
    }
    // The limit is on the whole process: what it holds already counts.
    const qint64 held = residentBytes();
    if (held + needed > kMaxPictureBytes)
        refuse(path, QStringLiteral("it is too large: %1x%2 pixels would need %3 MB to decode, "
                                    "which with the %4 MB the program holds already is more "
                                    "than the %5 MB allowed")
                         .arg(full.width())
                         .arg(full.height())
                         .arg(needed >> 20)
                         .arg(held >> 20)
                         .arg(kMaxPictureBytes >> 20));

    // Asked for exactly the size of one of libjpeg's DCT scalings, the JPEG plugin decodes only
    // what that size needs and scales no further, writing straight into the image given to it.
    // The rest of the way to the monitors is left to stretchPicture.
    QImage image;
    if (jpeg && target != full) {
        const QSize reduced = jpegDecodeSize(full, target);
        reader.setScaledSize(reduced);
        image = imageInLargePages(reduced, QImage::Format_RGB32);
        // Rows turned or mirrored after decoding are not yet where they will be.
        if (reader.transformation() == QImageIOHandler::TransformationNone)
            file.watch(image, watcher);
    }
    // The watcher may be reading rows of the image: it has to let go of them before the image
    // can go with a failure.
    auto letGo = qScopeGuard([&] {
        if (file.reported())
            watcher->rowsGone();
    });
    if (!reader.read(&image) || image.isNull())
        refuse(path, QStringLiteral("the picture data is damaged (%1)").arg(reader.errorString()));
    if (warnings.dataEndedEarly)
        refuse(path, QStringLiteral("the file is incomplete: its picture data is cut short"));
    letGo.dismiss();

    // Other pictures come whole; one larger than the monitors is brought down to them now
    // rather than kept at its full size until it is shown, in the format the scaling works in
    // so that it makes no copy of its own.
    if (!jpeg) {
        image.convertTo(workingFormat(image.format()));
        if (image.size() != shown)
            image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage picture = opaque(std::move(image));
    file.decoded(picture);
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
    // reads them while the rows below are decoded (WatchedFile::count).
    const int first = std::max(0, rowsNeeded(picture.size(), size, top) - 4);
    const int end = rowsNeeded(picture.size(), size, top + into.height());
    tsanRead(picture.constScanLine(first), size_t(end - first) * size_t(picture.bytesPerLine()));

    QPainter painter(&into);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.translate(0, -top);
    painter.drawImage(QRect(QPoint(), size), picture);
}

void hearJpegReader()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_nextHandler = qInstallMessageHandler(hearJpegWarnings);
        // The filter in place is put aside for Qt's own a moment, so that ours has it to go on
        // from when it is first run, on every category there is.
        g_nextFilter = QLoggingCategory::installFilter(nullptr);
        QLoggingCategory::installFilter(keepJpegWarnings);
    });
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

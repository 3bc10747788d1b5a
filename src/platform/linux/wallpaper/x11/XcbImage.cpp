/*
 * Works out how the X server stores pixels of the root window's depth, and uploads QImages in that
 * layout with PutImage requests. rootPixelFormat reads the pixmap formats and the byte order from
 * the server's setup. It then matches the root visual's channel masks against a table of QImage
 * formats. putImage takes an image already converted to that format and splits it into row chunks
 * that fit the server's request limit. It copies or byte-swaps rows into a staging buffer only
 * when the image's own rows cannot be sent as they are.
 */
#include "platform/linux/wallpaper/x11/XcbImage.h"

#include "platform/Failure.h"
#include "platform/linux/wallpaper/xcb/XcbConnection.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Searches every allowed depth for the visual whose id is the screen's root visual; null when none
// matches, which makes rootPixelFormat throw.
const xcb_visualtype_t* rootVisual(const xcb_screen_t& screen)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen.root_visual)
                return visuals.data;
        }
    }
    return nullptr;
}

// One pixel layout as X reports it (bits per pixel and channel masks), paired with the QImage
// format whose native-integer pixel has the same bits.
struct KnownLayout
{
    int bitsPerPixel;
    uint32_t red, green, blue;
    QImage::Format format;
};

// QImage formats named by their pixel as a native integer, as X describes its visuals.
constexpr KnownLayout kLayouts[] = {
    {32, 0xFF0000, 0x00FF00, 0x0000FF, QImage::Format_RGB32},
    {32, 0x3FF00000, 0x000FFC00, 0x000003FF, QImage::Format_RGB30},
    {32, 0x000003FF, 0x000FFC00, 0x3FF00000, QImage::Format_BGR30},
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    {32, 0x0000FF, 0x00FF00, 0xFF0000, QImage::Format_RGBX8888},
#endif
    {16, 0xF800, 0x07E0, 0x001F, QImage::Format_RGB16},
    {16, 0x7C00, 0x03E0, 0x001F, QImage::Format_RGB555},
};

// Writes `count` words of type Word from `from` to `to`, each with its bytes reversed; memcpy lets
// both buffers be unaligned.
template<typename Word>
void swapped(const uchar* from, uchar* to, int count)
{
    for (int i = 0; i < count; ++i) {
        Word word;
        std::memcpy(&word, from + i * sizeof(Word), sizeof(Word));
        word = qbswap(word);
        std::memcpy(to + i * sizeof(Word), &word, sizeof(Word));
    }
}

} // namespace

XcbPixelFormat rootPixelFormat(const XcbConnection& x)
{
    XcbPixelFormat pixels;
    pixels.depth = x.screen().root_depth;
    const xcb_setup_t* setup = xcb_get_setup(x.get());
    // When no pixmap format has the root depth, bitsPerPixel stays 0 and no layout matches, so the
    // call ends in the Failure below; when several do, the last one wins.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == pixels.depth) {
            pixels.bitsPerPixel = it.data->bits_per_pixel;
            pixels.scanlinePad = it.data->scanline_pad;
        }
    }
    const bool serverLittleEndian = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // Swapping is needed only when the server's image byte order differs from this machine's, e.g.
    // an LSB-first server with a big-endian host.
    pixels.swapBytes = serverLittleEndian != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN);

    const xcb_visualtype_t* visual = rootVisual(x.screen());
    // Only TrueColor and DirectColor visuals carry channel masks; palette visuals fall through to
    // the Failure.
    if (visual && (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                   visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR)) {
        for (const KnownLayout& known : kLayouts) {
            if (known.bitsPerPixel == pixels.bitsPerPixel && known.red == visual->red_mask &&
                known.green == visual->green_mask && known.blue == visual->blue_mask &&
                pixels.scanlinePad % 8 == 0) {
                pixels.format = known.format;
                return pixels;
            }
        }
    }
    throw Failure(
        QStringLiteral("The X display \"%1\" uses a colour layout this program cannot draw "
                       "in (depth %2, %3 bits per pixel)")
            .arg(x.name())
            .arg(pixels.depth)
            .arg(pixels.bitsPerPixel));
}

void putImage(XcbConnection& x, xcb_drawable_t drawable, xcb_gcontext_t gc, const QImage& image,
              const XcbPixelFormat& pixels, QPoint at, QList<xcb_void_cookie_t>& requests)
{
    Q_ASSERT(image.format() == pixels.format);
    const int width = image.width();
    const qsizetype pad = pixels.scanlinePad;
    // Row length padded up to scanlinePad bits: 1365 pixels at 16 bits is 21840 bits, rounded up
    // to 21856 at a 32-bit pad, so 2732 bytes per row, of which `used` is 2730.
    const qsizetype stride = (qsizetype(width) * pixels.bitsPerPixel + pad - 1) / pad * pad / 8;
    const qsizetype used = qsizetype(width) * pixels.bitsPerPixel / 8;
    // Requests of a few hundred kB keep the server busy with one while the next is on its way;
    // one huge request is copied whole into the server before it starts (measured 2-3x slower).
    constexpr qsizetype kPreferredRequestBytes = qsizetype(256) * 1024;
    // The request header, and the extra length word of a BIG-REQUESTS request.
    const qsizetype room =
        std::min<qsizetype>(qsizetype(xcb_get_maximum_request_length(x.get())) * 4 -
                                qsizetype(sizeof(xcb_put_image_request_t)) - 4,
                            std::max(kPreferredRequestBytes, stride));
    // The max with stride keeps room at least one row whenever the server allows it, so only a row
    // longer than the largest request fails.
    if (stride > room)
        throw Failure(
            QStringLiteral("The X display \"%1\" does not accept a picture %2 pixels wide")
                .arg(x.name())
                .arg(width));
    // E.g. 1920 pixels at 32 bits gives a 7680-byte stride; with 256 KiB of room that is 34 rows
    // per request, and the last chunk takes what is left.
    const int rowsPerRequest = int(std::min<qsizetype>(room / stride, image.height()));
    // Straight from the image when its rows are laid out as the server wants them.
    const bool direct = !pixels.swapBytes && stride == image.bytesPerLine();
    QByteArray staged;

    for (int y = 0; y < image.height(); y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, image.height() - y);
        const uchar* data = image.constScanLine(y);
        if (!direct) {
            // Zero-filled so the padding bytes between `used` and stride are defined; the one
            // buffer is reused for every chunk.
            staged.fill('\0', stride * rows);
            auto* to = reinterpret_cast<uchar*>(staged.data());
            for (int row = 0; row < rows; ++row) {
                const uchar* from = image.constScanLine(y + row);
                // Unswapped rows are copied as they are; swapped ones are reversed word by word,
                // as 32- or 16-bit pixels, the only sizes the layout table has.
                if (!pixels.swapBytes)
                    std::memcpy(to + row * stride, from, size_t(used));
                else if (pixels.bitsPerPixel == 32)
                    swapped<quint32>(from, to + row * stride, width);
                else
                    swapped<quint16>(from, to + row * stride, width);
            }
            data = to;
        }
        // Each chunk lands y rows below `at`; its coordinates and sizes are narrowed to X's 16-bit
        // fields.
        requests << xcb_put_image_checked(
            x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, uint16_t(width), uint16_t(rows),
            int16_t(at.x()), int16_t(at.y() + y), 0, pixels.depth, uint32_t(stride * rows), data);
    }
}

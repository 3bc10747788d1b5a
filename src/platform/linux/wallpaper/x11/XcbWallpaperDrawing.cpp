#include "platform/linux/wallpaper/x11/XcbWallpaperDrawing.h"

#include "platform/Failure.h"
#include "platform/linux/wallpaper/xcb/XcbConnection.h"

#include <QRegion>

#include <algorithm>
#include <vector>

namespace {

// Bands of about this many bytes stay in the cache between being drawn and being sent, and
// keep the X server busy with one while the next is drawn.
constexpr qsizetype kBandBytes = qsizetype(256) * 1024;

xcb_rectangle_t xcbRectangle(const QRect& rect)
{
    return {int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())};
}

} // namespace

XcbWallpaperDrawing::XcbWallpaperDrawing(XcbConnection& x, const QList<QRect>& areas)
    : m_x(x), m_areas(areas), m_pixels(rootPixelFormat(x))
{
    const xcb_screen_t& screen = x.screen();
    m_pixmap = xcb_generate_id(x.get());
    m_requests << xcb_create_pixmap_checked(x.get(), screen.root_depth, m_pixmap, screen.root,
                                            screen.width_in_pixels, screen.height_in_pixels);
    m_gc = xcb_generate_id(x.get());
    const uint32_t values[] = {screen.black_pixel, 0};
    m_requests << xcb_create_gc_checked(x.get(), m_gc, m_pixmap,
                                        XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);

    // Between and beside monitors the screen is black.
    QRegion uncovered(0, 0, screen.width_in_pixels, screen.height_in_pixels);
    for (const QRect& area : areas)
        uncovered -= area;
    std::vector<xcb_rectangle_t> black;
    for (const QRect& rect : uncovered)
        black.push_back(xcbRectangle(rect));
    if (!black.empty()) {
        m_requests << xcb_poly_fill_rectangle_checked(x.get(), m_pixmap, m_gc,
                                                      uint32_t(black.size()), black.data());
    }
    m_thread = std::thread([this] { draw(); });
}

XcbWallpaperDrawing::~XcbWallpaperDrawing()
{
    stop();
}

void XcbWallpaperDrawing::rowsReady(const uchar* bits, qsizetype bytesPerLine, QSize size, int rows)
{
    bool enough = false;
    {
        const std::lock_guard lock(m_mutex);
        m_bits = bits;
        m_bytesPerLine = bytesPerLine;
        m_size = size;
        m_rows = rows;
        enough = rows >= m_wanted;
    }
    // Woken only when the next band can be drawn: the decoder reports every few rows.
    if (enough)
        m_changed.notify_one();
}

void XcbWallpaperDrawing::rowsGone()
{
    stop();
}

void XcbWallpaperDrawing::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

xcb_pixmap_t XcbWallpaperDrawing::finish(const QImage& picture)
{
    {
        const std::lock_guard lock(m_mutex);
        m_whole = picture;
    }
    m_changed.notify_one();
    m_thread.join();
    if (m_failure)
        std::rethrow_exception(m_failure);
    m_requests << xcb_free_gc_checked(m_x.get(), m_gc);
    m_x.check(m_requests, QStringLiteral("draw the wallpaper"));
    return m_pixmap;
}

QImage XcbWallpaperDrawing::waitForRows(int rows)
{
    std::unique_lock lock(m_mutex);
    m_wanted = rows;
    m_changed.wait(lock, [&] { return m_stopped || !m_whole.isNull() || m_rows >= rows; });
    if (m_stopped)
        return {};
    if (!m_whole.isNull())
        return m_whole;
    // A view: the rows further down are still being written, and are never read from here.
    // What that rests on is said where the decoder hands rows over (WatchedFile::count in
    // PictureDecoder.cpp); stretchRows tells ThreadSanitizer which rows it reads.
    return QImage(m_bits, m_size.width(), m_size.height(), m_bytesPerLine, QImage::Format_RGB32);
}

void XcbWallpaperDrawing::draw()
{
    try {
        for (const QRect& area : m_areas)
            drawArea(area);
    } catch (...) {
        m_failure = std::current_exception();
    }
}

void XcbWallpaperDrawing::drawArea(const QRect& area)
{
    // The first rows tell the picture's size, and so whether it can be drawn a band at a time;
    // if not, it is stretched whole once decoded.
    QImage picture = waitForRows(1);
    if (picture.isNull())
        return;
    if (!stretchesByRows(picture.size(), area.size())) {
        picture = waitForRows(picture.height());
        if (!picture.isNull()) {
            putImage(m_x, m_pixmap, m_gc, stretchPicture(picture, area.size(), m_pixels.format),
                     m_pixels, area.topLeft(), m_requests);
        }
        return;
    }
    const int bandRows =
        int(std::clamp<qsizetype>(kBandBytes / (qsizetype(area.width()) * 4), 1, area.height()));
    QImage band(area.width(), bandRows, QImage::Format_RGB32);
    for (int top = 0; top < area.height(); top += bandRows) {
        const int rows = std::min(bandRows, area.height() - top);
        picture = waitForRows(rowsNeeded(picture.size(), area.size(), top + rows));
        if (picture.isNull())
            return;
        QImage part(band.bits(), band.width(), rows, band.bytesPerLine(), QImage::Format_RGB32);
        stretchRows(picture, area.size(), top, part);
        putImage(m_x, m_pixmap, m_gc,
                 part.format() == m_pixels.format ? part : part.convertToFormat(m_pixels.format),
                 m_pixels, area.topLeft() + QPoint(0, top), m_requests);
    }
}

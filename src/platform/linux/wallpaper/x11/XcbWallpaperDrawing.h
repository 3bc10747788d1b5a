#pragma once

#include "platform/linux/wallpaper/picture/PictureDecoder.h"
#include "platform/linux/wallpaper/x11/XcbImage.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <xcb/xcb.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

class XcbConnection;

// A wallpaper being drawn into a new pixmap of the root window's size: black where no monitor
// is, and the picture stretched over each monitor. The monitors are drawn a band at a time on a
// thread of its own, each band as soon as the rows of the picture it needs are decoded, so
// stretching and sending the picture to the X server overlap its decoding.
class XcbWallpaperDrawing final : public RowsWatcher
{
public:
    // Starts with an empty pixmap; `areas` lie within the root window.
    XcbWallpaperDrawing(XcbConnection& x, const QList<QRect>& areas);
    // Stops the drawing thread. A pixmap not finished is freed with the connection.
    ~XcbWallpaperDrawing() override;
    XcbWallpaperDrawing(const XcbWallpaperDrawing&) = delete;
    XcbWallpaperDrawing& operator=(const XcbWallpaperDrawing&) = delete;

    void rowsReady(const uchar* bits, qsizetype bytesPerLine, QSize size, int rows) override;
    void rowsGone() override;

    // Draws what is left from the whole picture and waits until the X server has it all.
    // Returns the pixmap, still the connection's own; throws Failure when drawing failed.
    xcb_pixmap_t finish(const QImage& picture);

private:
    void draw();
    void drawArea(const QRect& area);
    // The picture once `rows` rows of it are there, or whole; null once drawing is to stop.
    QImage waitForRows(int rows);
    void stop();

    XcbConnection& m_x;
    const QList<QRect> m_areas;
    const XcbPixelFormat m_pixels;
    xcb_pixmap_t m_pixmap = XCB_NONE;
    xcb_gcontext_t m_gc = XCB_NONE;
    QList<xcb_void_cookie_t> m_requests; // by the drawing thread, checked after it ends

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // What the decoder has finished so far, and then the whole picture.
    const uchar* m_bits = nullptr;
    qsizetype m_bytesPerLine = 0;
    QSize m_size;
    int m_rows = 0;
    int m_wanted = 1; // by the drawing thread, waiting for them
    QImage m_whole;
    bool m_stopped = false;
    std::exception_ptr m_failure;

    std::thread m_thread; // last: starts once everything above is set up
};

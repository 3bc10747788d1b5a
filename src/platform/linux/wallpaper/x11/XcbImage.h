#pragma once

#include <QImage>
#include <QList>
#include <QPoint>

#include <xcb/xcb.h>

class XcbConnection;

// How the X server stores a pixel of the root window's depth, as the QImage format with the
// same bits, so pictures in that format go to the server without conversion.
struct XcbPixelFormat
{
    QImage::Format format = QImage::Format_Invalid;
    uint8_t depth = 0;
    int bitsPerPixel = 0;
    int scanlinePad = 32;
    bool swapBytes = false; // the server's byte order differs from this machine's
};

// Throws Failure for a root window whose pixels no QImage format matches (palette visuals).
XcbPixelFormat rootPixelFormat(const XcbConnection& x);

// Sends `image`, already in `pixels.format`, to `drawable` with its top left corner at `at`,
// split into requests no longer than the server accepts. The requests are appended to
// `requests` for one check afterwards.
void putImage(XcbConnection& x, xcb_drawable_t drawable, xcb_gcontext_t gc, const QImage& image,
              const XcbPixelFormat& pixels, QPoint at, QList<xcb_void_cookie_t>& requests);

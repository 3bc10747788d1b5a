#include "X11Wallpaper.h"

#include "platform/Failure.h"
#include "platform/PictureDecoder.h"
#include "XcbConnection.h"
#include "XcbImage.h"
#include "XcbMonitors.h"

#include <cstdlib>
#include <QRegion>
#include <vector>

namespace {

// The picture stretched to each area; areas of one size share one scaled copy.
class Fitted
{
public:
    Fitted(const QImage& picture, QImage::Format format) : m_picture(picture), m_format(format) {}

    const QImage& to(const QSize& size)
    {
        for (const QImage& done : m_done) {
            if (done.size() == size)
                return done;
        }
        m_done << stretchPicture(m_picture, size, m_format);
        return m_done.last();
    }

private:
    const QImage& m_picture;
    QImage::Format m_format;
    QList<QImage> m_done;
};

// A pixmap of the root's size and depth holding the wallpaper. It belongs to this connection
// until it is published, so any failure before that frees it with the connection.
xcb_pixmap_t drawWallpaper(XcbConnection& x, const QImage& picture, const QList<QRect>& areas)
{
    const xcb_screen_t& screen = x.screen();
    const XcbPixelFormat pixels = rootPixelFormat(x);
    QList<xcb_void_cookie_t> requests;

    const xcb_pixmap_t pixmap = xcb_generate_id(x.get());
    requests << xcb_create_pixmap_checked(x.get(), screen.root_depth, pixmap, screen.root,
                                          screen.width_in_pixels, screen.height_in_pixels);
    const xcb_gcontext_t gc = xcb_generate_id(x.get());
    const uint32_t values[] = {screen.black_pixel, 0};
    requests << xcb_create_gc_checked(x.get(), gc, pixmap,
                                      XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);

    // Between and beside monitors the screen is black.
    QRegion uncovered(0, 0, screen.width_in_pixels, screen.height_in_pixels);
    for (const QRect& area : areas)
        uncovered -= area;
    std::vector<xcb_rectangle_t> black;
    for (const QRect& rect : uncovered) {
        black.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                         uint16_t(rect.height())});
    }
    if (!black.empty()) {
        requests << xcb_poly_fill_rectangle_checked(x.get(), pixmap, gc, uint32_t(black.size()),
                                                    black.data());
    }

    Fitted fitted(picture, pixels.format);
    for (const QRect& area : areas)
        putImage(x, pixmap, gc, fitted.to(area.size()), pixels, area.topLeft(), requests);
    requests << xcb_free_gc_checked(x.get(), gc);
    x.check(requests, QStringLiteral("draw the wallpaper"));
    return pixmap;
}

xcb_pixmap_t pixmapProperty(XcbConnection& x, xcb_atom_t property)
{
    const auto value =
        x.reply(xcb_get_property_reply,
                xcb_get_property(x.get(), 0, x.root(), property, XCB_ATOM_PIXMAP, 0, 1),
                QStringLiteral("read the current wallpaper"));
    if (value->type != XCB_ATOM_PIXMAP || value->format != 32 ||
        xcb_get_property_value_length(value.get()) != sizeof(xcb_pixmap_t))
        return XCB_NONE;
    return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(value.get()));
}

// Shows the pixmap on the root window and hands it over to the X server, freeing the pixmap of
// the previous wallpaper so they don't pile up in the server.
void publish(XcbConnection& x, xcb_pixmap_t pixmap)
{
    const QList<xcb_atom_t> atoms = x.atoms({"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"});
    const xcb_atom_t rootPixmap = atoms[0];
    const xcb_atom_t esetrootPixmap = atoms[1];
    xcb_connection_t* c = x.get();

    // Held until the properties name the new pixmap, so no other setter reads them half done.
    xcb_grab_server(c);
    const xcb_pixmap_t oldRoot = pixmapProperty(x, rootPixmap);
    const xcb_pixmap_t oldEsetroot = pixmapProperty(x, esetrootPixmap);

    QList<xcb_void_cookie_t> requests;
    requests << xcb_change_window_attributes_checked(c, x.root(), XCB_CW_BACK_PIXMAP, &pixmap);
    requests << xcb_clear_area_checked(c, 0, x.root(), 0, 0, 0, 0);
    for (const xcb_atom_t property : {rootPixmap, esetrootPixmap}) {
        requests << xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, x.root(), property,
                                                XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    }
    // Killing the client that owns a pixmap frees all it left behind. Only a pixmap named by
    // both properties is known to come from a setter that kept it with RetainPermanent; one
    // named by _XROOTPMAP_ID alone may belong to a running desktop, which must live on.
    const bool freeOld = oldEsetroot != XCB_NONE && oldEsetroot == oldRoot && oldEsetroot != pixmap;
    const xcb_void_cookie_t kill =
        freeOld ? xcb_kill_client_checked(c, oldEsetroot) : xcb_void_cookie_t{};
    x.check(requests, QStringLiteral("set the wallpaper"));
    if (freeOld) {
        // Its owner may be gone already; that leaves nothing to free.
        std::free(xcb_request_check(c, kill));
    }

    // Only now is the pixmap worth keeping after this connection closes.
    x.check({xcb_set_close_down_mode_checked(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT),
             xcb_ungrab_server_checked(c)},
            QStringLiteral("keep the wallpaper"));
}

} // namespace

X11Wallpaper::X11Wallpaper(const QString& displayName) : m_displayName(displayName) {}

void X11Wallpaper::setStyle(int style)
{
    if (style != StyleStretch)
        throw Failure(QStringLiteral("Cannot set the wallpaper style %1: unsupported style on X "
                                     "(only %2, stretch, is)")
                          .arg(style)
                          .arg(StyleStretch));
}

void X11Wallpaper::setPicture(const QString& path)
{
    QSize largest;
    {
        XcbConnection x(m_displayName);
        for (const QRect& area : wallpaperAreas(x))
            largest = largest.expandedTo(area.size());
    }
    m_picture = decodePicture(path, largest);
}

void X11Wallpaper::apply()
{
    if (m_picture.isNull())
        throw Failure(
            QStringLiteral("No picture to show as the wallpaper: none that could be read was set"));
    XcbConnection x(m_displayName);
    publish(x, drawWallpaper(x, m_picture, wallpaperAreas(x)));
}

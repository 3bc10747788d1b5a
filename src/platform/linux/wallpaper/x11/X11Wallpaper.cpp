#include "platform/linux/wallpaper/x11/X11Wallpaper.h"

#include "platform/Failure.h"
#include "platform/linux/wallpaper/picture/PictureDecoder.h"
#include "platform/linux/wallpaper/picture/WorkAside.h"
#include "platform/linux/wallpaper/x11/XcbMonitors.h"
#include "platform/linux/wallpaper/x11/XcbWallpaperDrawing.h"
#include "platform/linux/wallpaper/xcb/XcbConnection.h"

#include <cstdlib>

namespace {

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

X11Wallpaper::~X11Wallpaper() = default;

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
    auto x = std::make_unique<XcbConnection>(m_displayName);
    const QList<QRect> areas = wallpaperAreas(*x);
    QSize largest;
    for (const QRect& area : areas)
        largest = largest.expandedTo(area.size());
    // Drawn while it is decoded, away from the window's thread; kept unpublished, with its
    // connection, until applied.
    XcbWallpaperDrawing drawing(*x, areas);
    QImage picture;
    xcb_pixmap_t pixmap = XCB_NONE;
    runAside([&] {
        picture = decodePicture(path, largest, &drawing);
        pixmap = drawing.finish(picture);
    });
    m_picture = std::move(picture);
    m_drawn = std::move(x);
    m_pixmap = pixmap;
}

void X11Wallpaper::apply()
{
    if (!m_drawn) {
        // Applied before: drawn again, for the monitors as they are now.
        if (m_picture.isNull())
            throw Failure(QStringLiteral(
                "No picture to show as the wallpaper: none that could be read was set"));
        auto x = std::make_unique<XcbConnection>(m_displayName);
        XcbWallpaperDrawing drawing(*x, wallpaperAreas(*x));
        m_pixmap = drawing.finish(m_picture);
        m_drawn = std::move(x);
    }
    // Published or not, the pixmap is left to the X server when the connection closes.
    const std::unique_ptr<XcbConnection> x = std::move(m_drawn);
    publish(*x, m_pixmap);
}

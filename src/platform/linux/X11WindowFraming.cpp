/*
 * Asks the X connection Qt uses where a window's client area and its window-manager frame lie on
 * the root window, and passes on X events about one watched window. framingOf reads the window's
 * attributes, then climbs the tree to the ancestor whose parent is the root. It translates the
 * window's origin to root coordinates. It takes the frame's sides from _NET_FRAME_EXTENTS or, when
 * none are stated, from that ancestor's geometry. watch() keeps one window and callback and
 * installs this object as a native event filter once. The filter then calls the callback for
 * reparent, configure, map and property events of that window.
 */
#include "platform/linux/X11WindowFraming.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMargins>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {
xcb_connection_t* x11Connection()
{
    // Null when there is no QGuiApplication or it is not running on X11.
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// xcb replies are malloc'd and must be released with free(); Reply does this when it goes out of
// scope.
struct Free
{
    void operator()(void* pointer) const { std::free(pointer); }
};
template<typename T>
using Reply = std::unique_ptr<T, Free>;

// The frame's sides as the window manager states them (_NET_FRAME_EXTENTS: left, right, top,
// bottom), empty when it does not.
QMargins statedExtents(xcb_connection_t* connection, xcb_window_t window)
{
    static const char name[] = "_NET_FRAME_EXTENTS";
    // only_if_exists is 1, so no atom is created; XCB_ATOM_NONE means no client has ever made it.
    const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {};
    const Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    // Four 32-bit values make 16 bytes; anything else counts as stating nothing.
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 16)
        return {};
    const auto* sides = static_cast<const quint32*>(xcb_get_property_value(property.get()));
    // The property is left, right, top, bottom while QMargins takes left, top, right, bottom; for
    // example, 2, 2, 30, 2 becomes left 2, top 30, right 2, bottom 2.
    return {int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3])};
}

WindowFraming::Framing framingOf(xcb_connection_t* connection, xcb_window_t window)
{
    WindowFraming::Framing result;
    const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    // A failed reply or an unmapped window leaves mapped false and both rectangles empty.
    if (!attributes || attributes->map_state == XCB_MAP_STATE_UNMAPPED)
        return result;
    result.mapped = true;
    // The frame is the window's ancestor that sits on the root window.
    xcb_window_t top = window;
    xcb_window_t root = XCB_WINDOW_NONE;
    for (;;) {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr));
        if (!tree)
            return result;
        root = tree->root;
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            break;
        top = tree->parent;
    }
    const Reply<xcb_get_geometry_reply_t> client(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    if (!client || !at)
        return result;
    result.client = QRect(at->dst_x, at->dst_y, client->width, client->height);
    // The window sits on the root itself, so there is no frame and `frame` stays as default-built.
    if (top == window)
        return result;
    // While the window manager moves a frame, the server may have the frame moved and the
    // window not yet moved back inside it: the stated sides around the window are the frame
    // as it is about to be. Only a window manager that states none is measured.
    QMargins sides = statedExtents(connection, window);
    if (sides.isNull()) {
        const Reply<xcb_get_geometry_reply_t> frame(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, top), nullptr));
        if (!frame)
            return result;
        // Example: a frame at (100,50), 800x630 with border 0, and a client at (105,80), 790x595,
        // give left 5, top 30, right 899−894 = 5 and bottom 679−674 = 5.
        const QRect outer(frame->x, frame->y, frame->width + 2 * frame->border_width,
                          frame->height + 2 * frame->border_width);
        sides = QMargins(result.client.left() - outer.left(), result.client.top() - outer.top(),
                         outer.right() - result.client.right(),
                         outer.bottom() - result.client.bottom());
    }
    result.frame = result.client.marginsAdded(sides);
    return result;
}

// The window that an event of the window's own structure or properties is about.
xcb_window_t eventWindow(const xcb_generic_event_t& event)
{
    // The mask clears the bit marking events sent by another client, so those count as well.
    switch (event.response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY:
        return reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window;
    case XCB_CONFIGURE_NOTIFY:
        return reinterpret_cast<const xcb_configure_notify_event_t&>(event).window;
    case XCB_MAP_NOTIFY:
        return reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
    case XCB_PROPERTY_NOTIFY:
        return reinterpret_cast<const xcb_property_notify_event_t&>(event).window;
    default:
        return XCB_WINDOW_NONE;
    }
}
} // namespace

X11WindowFraming::~X11WindowFraming()
{
    // The filter is removed only if it was installed, and only while an application object still
    // exists.
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11WindowFraming::available() const
{
    return x11Connection() != nullptr;
}

WindowFraming::Framing X11WindowFraming::framing(quintptr window) const
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || window == 0)
        return {};
    return framingOf(connection, static_cast<xcb_window_t>(window));
}

void X11WindowFraming::watch(quintptr window, std::function<void()> changed)
{
    m_window = window;
    m_changed = std::move(changed);
    // The filter is installed at most once; a later call only replaces the window and callback,
    // and an empty callback makes the filter ignore everything.
    if (m_changed && !m_filtering && available()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
    }
}

bool X11WindowFraming::nativeEventFilter(const QByteArray& eventType, void* message,
                                         qintptr* /*result*/)
{
    // On X11, Qt hands native events to filters with the type name "xcb_generic_event_t".
    if (!m_changed || m_window == 0 || eventType != "xcb_generic_event_t")
        return false;
    if (eventWindow(*static_cast<const xcb_generic_event_t*>(message)) ==
        static_cast<xcb_window_t>(m_window)) {
        // A copy: the call may stop the watch.
        const std::function<void()> changed = m_changed;
        changed();
    }
    // Always false, so Qt still handles every event itself.
    return false;
}

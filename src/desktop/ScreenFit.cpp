#include "desktop/ScreenFit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {
// Where the frame goes: its right edge on the screen's, its top on the screen's top.
QPoint fittingPlace(const QRect& frame, const QRect& screen)
{
    const int x = frame.width() > screen.width()
                      ? screen.right() + 1 - frame.width()
                      : std::clamp(frame.x(), screen.left(), screen.right() + 1 - frame.width());
    const int y = frame.height() > screen.height()
                      ? screen.top()
                      : std::clamp(frame.y(), screen.top(), screen.bottom() + 1 - frame.height());
    return {x, y};
}

xcb_connection_t* x11Connection()
{
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct Free
{
    void operator()(void* pointer) const { std::free(pointer); }
};
template<typename T>
using Reply = std::unique_ptr<T, Free>;

// The window's client area and the frame around it, in the X server's pixels, as the server
// has them now; no frame while the window is not yet (or never) reparented by a window
// manager, and nothing at all while it is not mapped.
struct Framing
{
    bool mapped = false;
    QRect client;
    QRect frame;
};

// The frame's sides as the window manager states them (_NET_FRAME_EXTENTS: left, right, top,
// bottom), empty when it does not.
QMargins statedExtents(xcb_connection_t* connection, xcb_window_t window)
{
    static const char name[] = "_NET_FRAME_EXTENTS";
    const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {};
    const Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 16)
        return {};
    const auto* sides = static_cast<const quint32*>(xcb_get_property_value(property.get()));
    return {int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3])};
}

Framing framing(xcb_connection_t* connection, xcb_window_t window)
{
    Framing result;
    const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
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

ScreenFit::ScreenFit(QWidget& window) : QObject(&window), m_window(window)
{
    window.installEventFilter(this);
    if (x11Connection())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

ScreenFit::~ScreenFit()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && event->type() == QEvent::Show && !m_placed &&
        !m_window.isMinimized()) {
        m_placed = true;
        place();
    }
    return false;
}

bool ScreenFit::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
    // Qt's own idea of the frame (frameGeometry()) is only brought up to date by a later
    // configure event, which the window manager need not send once it has framed the window
    // where it was asked to; nor is the frame known by the window's first drawing. So the
    // frame is asked of the X server at each step of the framing: reparenting, the frame's
    // extents, the map and any move.
    const auto window = static_cast<xcb_window_t>(m_window.internalWinId());
    if (!m_correcting || eventType != "xcb_generic_event_t" || window == XCB_WINDOW_NONE)
        return false;
    if (eventWindow(*static_cast<const xcb_generic_event_t*>(message)) == window)
        correct();
    return false;
}

void ScreenFit::place()
{
    const QScreen* screen = m_window.screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = m_window.frameGeometry();
    if (frame.width() <= available.width() && frame.height() <= available.height())
        return;
    m_window.move(fittingPlace(frame, available));
    // The window manager may still put a frame around the window, or move it.
    m_correcting = x11Connection() != nullptr;
    m_moves = 0;
}

void ScreenFit::correct()
{
    xcb_connection_t* connection = x11Connection();
    const QScreen* screen = m_window.screen();
    if (!connection || !screen) {
        m_correcting = false;
        return;
    }
    // A window manager maps the window once it has framed it.
    const Framing now = framing(connection, static_cast<xcb_window_t>(m_window.internalWinId()));
    if (!now.mapped)
        return;
    if (now.frame.isNull()) {
        m_correcting = false; // no window manager frames it: the place it was given stands
        return;
    }
    // The screen in the server's pixels: Qt scales about the screen's top-left corner.
    const qreal scale = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    const QRect available = screen->availableGeometry();
    const QPoint availableAt = origin + (available.topLeft() - origin) * scale;
    const QRect availableNative(availableAt, available.size() * scale);
    const QPoint place = fittingPlace(now.frame, availableNative);
    // Asked a few times at most: a window manager that keeps the frame elsewhere is not
    // fought. (Each time is the same place, until the server has the window there.)
    if (place == now.frame.topLeft() || m_moves == 3) {
        m_correcting = false;
        return;
    }
    ++m_moves;
    // The client area goes where it has to be for the frame to be there, in Qt's pixels,
    // rounded so that the frame's right edge and its top stay on the screen.
    const QPoint client = now.client.topLeft() + place - now.frame.topLeft() - origin;
    const QPoint target(origin.x() + int(std::floor(client.x() / scale)),
                        origin.y() + int(std::ceil(client.y() / scale)));
    m_window.windowHandle()->setPosition(target);
}

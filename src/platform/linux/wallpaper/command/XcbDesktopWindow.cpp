/*
 * Tells whether a desktop window of a given WM_CLASS instance is showing on an X screen. It looks
 * at the root window's children and, one level down, at their children, where a window manager's
 * frame would hold the window. Each candidate must pass three server queries: its instance name, a
 * _NET_WM_WINDOW_TYPE that contains the desktop type, and a viewable map state. A query whose
 * reply fails counts as no match, so a window that closes during the walk is passed over.
 */
#include "platform/linux/wallpaper/command/XcbDesktopWindow.h"

#include "platform/linux/wallpaper/xcb/XcbConnection.h"

#include <QList>

#include <algorithm>
#include <cstdlib>

namespace {

QList<xcb_window_t> children(XcbConnection& x, xcb_window_t window)
{
    xcb_generic_error_t* error = nullptr;
    // A window gone in the meantime has no children.
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), window), &error));
    // The error is freed without being read: a failed query gives an empty list rather than a
    // report.
    std::free(error);
    if (!tree)
        return {};
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return QList<xcb_window_t>(first, first + xcb_query_tree_children_length(tree.get()));
}

// The instance part of WM_CLASS ("instance\0Class\0").
QByteArray instanceOf(XcbConnection& x, xcb_window_t window)
{
    const XcbReply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        x.get(), xcb_get_property(x.get(), 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
        nullptr));
    if (!property || property->format != 8)
        return {};
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(property.get())),
                           xcb_get_property_value_length(property.get()));
    // With no NUL in the value, indexOf gives -1 and left(-1) keeps the whole value; with
    // "pcmanfm-qt\0pcmanfm-qt\0" it gives "pcmanfm-qt".
    return value.left(value.indexOf('\0'));
}

bool hasType(XcbConnection& x, xcb_window_t window, xcb_atom_t typeProperty, xcb_atom_t type)
{
    const XcbReply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        x.get(), xcb_get_property(x.get(), 0, window, typeProperty, XCB_ATOM_ATOM, 0, 16),
        nullptr));
    if (!property || property->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(property.get()));
    // The length is in bytes, four to an atom; at most 16 atoms are asked for, so a desktop type
    // listed after them is not seen.
    const int count = xcb_get_property_value_length(property.get()) / 4;
    return std::find(atoms, atoms + count, type) != atoms + count;
}

bool mapped(XcbConnection& x, xcb_window_t window)
{
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        x.get(), xcb_get_window_attributes(x.get(), window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

bool desktopWindowShown(XcbConnection& x, const QByteArray& instance)
{
    const QList<xcb_atom_t> atoms = x.atoms({"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP"});
    const auto isDesktop = [&](xcb_window_t window) {
        // Every check is a round trip; the instance check comes first, and most windows fail it,
        // so the two later queries are mostly skipped.
        return instanceOf(x, window) == instance && hasType(x, window, atoms[0], atoms[1]) &&
               mapped(x, window);
    };
    for (const xcb_window_t top : children(x, x.root())) {
        if (isDesktop(top))
            return true;
        // Only one level below the top is searched, so a window nested deeper is not found.
        for (const xcb_window_t framed : children(x, top))
            if (isDesktop(framed))
                return true;
    }
    return false;
}

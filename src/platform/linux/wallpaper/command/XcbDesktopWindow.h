#pragma once

#include <QByteArray>

class XcbConnection;

// Whether a program draws the desktop on this X screen: a mapped window of the given
// WM_CLASS instance name whose type is _NET_WM_WINDOW_TYPE_DESKTOP, straight on the root
// window or inside the frame a window manager put it in.
bool desktopWindowShown(XcbConnection& x, const QByteArray& instance);

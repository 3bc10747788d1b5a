#pragma once

#include <QList>
#include <QRect>

class XcbConnection;

// The rectangles of the root window that each get the whole picture, in drawing order: the
// RandR 1.5 monitors, or the whole screen when the server lists none.
QList<QRect> wallpaperAreas(XcbConnection& x);

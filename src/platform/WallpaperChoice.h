#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The ways this program knows to set a wallpaper: the desktops that draw their own
// background each have theirs; X11 draws on the root window of any other X session, and
// Wlroots has swaybg draw on any other Wayland compositor that offers the wlroots layer shell.
enum class WallpaperBackend {
    None,
    X11,
    Gnome,
    Cinnamon,
    Mate,
    Xfce,
    Plasma,
    Lxqt,
    Lxde,
    Sway,
    Wlroots
};

// Whether the session's variables name the desktop (XDG_CURRENT_DESKTOP, or sway's socket).
// Where they don't, the desktop shell on the session bus tells it, and its names are asked for.
bool sessionNamesItsDesktop(const QHash<QString, QString>& environment);

// Which backend suits the session described by `environment` (variable name to value) and
// `busNames`, the names on its session bus (none when they were not asked). Nothing else is
// read: whether a Wayland compositor really has a layer shell is asked when the wallpaper is
// set, and a compositor without one is reported then, as noWallpaperReason says. A shell that
// draws its own background, found on the bus, wins over the root window and swaybg, which it
// would hide or be hidden by.
WallpaperBackend chooseWallpaperBackend(const QHash<QString, QString>& environment,
                                        const QStringList& busNames = {});

// Why no backend suits that session, as each switch reports it: what was found, and what
// would do.
QString noWallpaperReason(const QHash<QString, QString>& environment);

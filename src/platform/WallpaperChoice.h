#pragma once

#include <QHash>
#include <QString>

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

// Which backend suits the session described by `environment` (variable name to value). Only the
// variables are read: whether a Wayland compositor really has a layer shell is asked when the
// wallpaper is set, and a compositor without one is reported then, as noWallpaperReason says.
WallpaperBackend chooseWallpaperBackend(const QHash<QString, QString>& environment);

// Why no backend suits that session, as each switch reports it.
QString noWallpaperReason(const QHash<QString, QString>& environment);

#pragma once

#include <QHash>
#include <QString>

// The ways this program knows to set a wallpaper: the desktops that draw their own
// background each have theirs; X11 draws on the root window of any other X session.
enum class WallpaperBackend { None, X11, Gnome, Cinnamon, Mate, Xfce, Plasma, Lxqt, Lxde, Sway };

// Which backend suits the session described by `environment` (variable name to value).
WallpaperBackend chooseWallpaperBackend(const QHash<QString, QString>& environment);

// Why no backend suits that session, as each switch reports it.
QString noWallpaperReason(const QHash<QString, QString>& environment);

#pragma once

#include "platform/Wallpaper.h"

#include <QHash>
#include <QString>

#include <memory>

// The ways this program knows to set a wallpaper: the desktops that draw their own
// background each have theirs; X11 draws on the root window of any other X session.
enum class WallpaperBackend { None, X11, Gnome, Cinnamon, Mate, Xfce, Plasma, Lxqt, Lxde, Sway };

// Which backend suits the session described by `environment` (variable name to value).
WallpaperBackend chooseWallpaperBackend(const QHash<QString, QString>& environment);

// The backend's Wallpaper. None gives one whose every step fails, saying why.
std::unique_ptr<Wallpaper> makeWallpaper(WallpaperBackend backend,
                                         const QHash<QString, QString>& environment);

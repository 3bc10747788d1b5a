#pragma once

#include "platform/Wallpaper.h"
#include "platform/WallpaperChoice.h"

#include <memory>

// The backend's Wallpaper, built by this operating system's list of backends. None gives one
// whose every step fails, saying why.
std::unique_ptr<Wallpaper> makeWallpaper(WallpaperBackend backend,
                                         const QHash<QString, QString>& environment);

// Lets pictures as large as the wallpaper allows be read: Qt's image readers refuse, process-wide,
// any picture above a ceiling of their own. Called once at start-up, before any picture is read.
void allowWallpaperSizedPictures();

#pragma once

#include "platform/Wallpaper.h"
#include "platform/WallpaperChoice.h"

#include <memory>

// The backend for the session as it is at this moment: its variables, and where they name no
// desktop, the shells on its session bus (asked each time: a shell may start after this
// program, or be replaced).
WallpaperBackend sessionWallpaperBackend(const QHash<QString, QString>& environment);

// The backend's Wallpaper, built by this operating system's list of backends. None gives one
// whose every step fails, saying why.
std::unique_ptr<Wallpaper> makeWallpaper(WallpaperBackend backend,
                                         const QHash<QString, QString>& environment);

// Sets up Qt's image readers, process-wide, as the wallpaper reads pictures with them: pictures
// as large as the wallpaper allows may be read, where they would refuse any above a ceiling of
// their own, and a JPEG whose data end before its rows do is told from a whole one. Called once
// at start-up, before any picture is read.
void prepareImageReaders();

/*
 * Bundles one of each fake with a Services built over them, so a test declares a single
 * FakeServices and reaches every fake by name. Members are constructed in declaration order, so
 * all the fakes and the temporary program folder exist before services is built from them and from
 * that folder's path.
 */
#pragma once

#include "FakeAutostart.h"
#include "FakeClock.h"
#include "FakeDialogs.h"
#include "FakeInstanceLock.h"
#include "FakeSettings.h"
#include "FakeShell.h"
#include "FakeWallpaper.h"
#include "FakeWindowFraming.h"
#include "FaultyFileSystem.h"
#include "core/Services.h"

#include <QTemporaryDir>

// A full set of fakes, with the program folder in a temporary folder.
struct FakeServices
{
    FakeSettings settings;
    FaultyFileSystem fileSystem;
    FakeDialogs dialogs;
    FakeShell shell;
    FakeClock clock;
    FakeInstanceLock instanceLock;
    FakeAutostart autostart;
    FakeWindowFraming windowFraming;
    WallpaperLog wallpaper;
    int ended = 0;
    QString unsaved; // what the last end said could not be saved
    QTemporaryDir programFolder;
    Services services{settings,
                      fileSystem,
                      dialogs,
                      shell,
                      clock,
                      instanceLock,
                      autostart,
                      windowFraming,
                      programFolder.path(),
                      programFolder.path() + QStringLiteral("/pictavo"),
                      [this] { return std::make_unique<RecordingWallpaper>(wallpaper); },
                      [this](const QString& why) {
                          // Counts each end the program asks for and keeps the last reason given.
                          ++ended;
                          unsaved = why;
                      },
                      {}};
};

#pragma once

#include <QString>

#include <functional>
#include <memory>

class Autostart;
class Clock;
class Dialogs;
class FileSystem;
class InstanceLock;
class Settings;
class Shell;
class Wallpaper;
class WindowFraming;

// The operating-system services the program works through, built once by the composition
// root (real ones) or by a test (fakes).
struct Services
{
    Settings& settings;
    FileSystem& fileSystem;
    Dialogs& dialogs;
    Shell& shell;
    Clock& clock;
    InstanceLock& instanceLock;
    Autostart& autostart;
    WindowFraming& windowFraming; // where the window manager has framed a window
    QString programFolder;        // where the files the program ships live (see ProgramFiles.h)
    QString programFile;          // the running executable's full path
    // A fresh wallpaper setter for the session's desktop, one per switch.
    std::function<std::unique_ptr<Wallpaper>()> makeWallpaper;
    // Ends the process at once, once the window has saved what it keeps; `unsaved` says why
    // the lists could not be saved, and is empty when they were.
    std::function<void(const QString& unsaved)> endProgram;
    // Called once start-up holds the instance lock, before anything it may stop to report:
    // later starts are heard from then on, and wait for the window instead of being lost.
    std::function<void()> instanceLockTaken;
};

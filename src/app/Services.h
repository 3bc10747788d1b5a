#pragma once

#include <QString>

class Clock;
class Dialogs;
class FileSystem;
class InstanceLock;
class Settings;
class Shell;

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
    QString programFolder; // where the executable and the files beside it live
};

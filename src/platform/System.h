#pragma once

#include "platform/Autostart.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/InstanceLock.h"
#include "platform/Settings.h"

#include <QObject>

#include <functional>
#include <memory>

// This operating system's services for one run of the program. Each system has its own list
// of the classes behind them, and CMake builds the one for the system at hand.
struct System
{
    std::unique_ptr<Settings> settings;
    std::unique_ptr<FileSystem> fileSystem;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<InstanceLock> instanceLock;
    std::unique_ptr<Autostart> autostart;
};

System makeSystem();

// Calls onRequest on the event loop whenever the system asks the program to end (on Linux,
// SIGTERM, SIGINT and SIGHUP), for as long as the returned object lives.
std::unique_ptr<QObject> watchEndRequests(std::function<void()> onRequest);

// Hands the memory freed so far back to the system. Start-up reads, splits and checks a
// stored list of up to many megabytes once; what that needed for a moment is otherwise kept
// by the allocator for a run that will not need it again.
void giveBackFreedMemory();

// Ends the process at once with `status`: no destructors, no further events. Whatever must
// survive has to be on disk before this is called.
[[noreturn]] void endProcessNow(int status);

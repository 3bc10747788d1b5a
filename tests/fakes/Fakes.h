#pragma once

#include "FakeClock.h"
#include "FakeDialogs.h"
#include "FakeInstanceLock.h"
#include "FakeSettings.h"
#include "FakeShell.h"
#include "FaultyFileSystem.h"
#include "app/Services.h"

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
    QTemporaryDir programFolder;
    Services services{settings, fileSystem, dialogs, shell, clock, instanceLock,
                      programFolder.path()};
};

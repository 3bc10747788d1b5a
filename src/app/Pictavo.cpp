#include "Pictavo.h"

#include "Form1.h"
#include "platform/linux/IniSettings.h"
#include "platform/linux/LockFileInstance.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/linux/SystemClock.h"
#include "platform/widgets/DesktopShell.h"
#include "platform/widgets/QtDialogs.h"

#include <QApplication>

int runPictavo(QApplication& application)
{
    IniSettings settings;
    PosixFileSystem fileSystem;
    QtDialogs dialogs;
    DesktopShell shell;
    SystemClock clock;
    LockFileInstance instanceLock;
    Services services{settings,     fileSystem, dialogs, shell, clock,
                      instanceLock, QCoreApplication::applicationDirPath()};

    Form1 form(services);
    dialogs.setParentWidget(&form);
    form.show();
    return application.exec();
}

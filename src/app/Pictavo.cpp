#include "Pictavo.h"

#include "Form1.h"
#include "platform/WallpaperChoice.h"
#include "platform/linux/IniSettings.h"
#include "platform/linux/LockFileInstance.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/linux/ProcessEnd.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/TerminationSignals.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/widgets/DesktopShell.h"
#include "platform/widgets/QtDialogs.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QSessionManager>

int runPictavo(QApplication& application)
{
    IniSettings settings;
    PosixFileSystem fileSystem;
    QtDialogs dialogs;
    DesktopShell shell;
    SystemClock clock;
    LockFileInstance instanceLock;
    XdgAutostart autostart;

    // The session says which desktop draws the background; asked once, used at every switch.
    QHash<QString, QString> environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : system.keys())
        environment.insert(name, system.value(name));
    const WallpaperBackend backend = chooseWallpaperBackend(environment);
    Services services{settings,
                      fileSystem,
                      dialogs,
                      shell,
                      clock,
                      instanceLock,
                      autostart,
                      QCoreApplication::applicationDirPath(),
                      QCoreApplication::applicationFilePath(),
                      [backend, environment] { return makeWallpaper(backend, environment); },
                      [&instanceLock] {
                          // Everything worth keeping is on disk: end now, wherever the
                          // window was in the middle of.
                          instanceLock.release();
                          endProcessNow();
                      }};

    Form1 form(services);
    dialogs.setParentWidget(&form);
    if (!form.Form_Load())
        return 0;
    // Ending the session, or being told to end, saves as a close does.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) { form.saveLists(); });
    TerminationSignals signals([&form] { form.Form_QueryUnload(); });
    form.showAtStart();
    return application.exec();
}

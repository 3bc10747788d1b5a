#include "app/Pictavo.h"

#include "app/CommandLine.h"
#include "app/Form1.h"
#include "core/Services.h"
#include "platform/linux/InstanceChannel.h"
#include "platform/linux/SocketInstanceChannel.h"
#include "platform/linux/X11WindowFraming.h"
#include "platform/ProgramFiles.h"
#include "platform/System.h"
#include "platform/WallpaperFactory.h"
#include "platform/widgets/DesktopShell.h"
#include "platform/widgets/QtDialogs.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QSessionManager>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {
// How later starts reach the copy that runs, for both ends.
std::unique_ptr<InstanceChannel> makeInstanceChannel()
{
    return std::make_unique<SocketInstanceChannel>(instanceChannelPath());
}
} // namespace

InstanceReply askRunningPictavo(const QString& request)
{
    return makeInstanceChannel()->ask(request.toLatin1());
}

int runPictavo(QApplication& application, const QString& request)
{
    const System system = makeSystem();
    prepareImageReaders();
    QtDialogs dialogs;
    DesktopShell shell;

    // The session's variables, read once; with the shells on its bus, they tell at each switch
    // which desktop draws the background.
    QHash<QString, QString> environment;
    const QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const QString& name : variables.keys())
        environment.insert(name, variables.value(name));
    InstanceLock& instanceLock = *system.instanceLock;
    X11WindowFraming windowFraming;
    Services services{
        *system.settings,
        *system.fileSystem,
        dialogs,
        shell,
        *system.clock,
        instanceLock,
        *system.autostart,
        windowFraming,
        programFilesFolder(QCoreApplication::applicationDirPath()),
        QCoreApplication::applicationFilePath(),
        [environment] { return makeWallpaper(sessionWallpaperBackend(environment), environment); },
        [&instanceLock](const QString& unsaved) {
            // Everything worth keeping is on disk, or can't be put there: end now, wherever
            // the window was in the middle of; lists lost are said on the way out.
            instanceLock.release();
            if (!unsaved.isEmpty())
                std::fprintf(stderr,
                             "pictavo: the lists of pictures and folders were not saved: "
                             "%s\n",
                             qPrintable(unsaved));
            endProcessNow(unsaved.isEmpty() ? 0 : 1);
        }};

    Form1 form(services);
    dialogs.setParentWidget(&form);
    // Being told to end saves as a close does, at any point: also while start-up still
    // waits on one of its reports.
    const auto endRequests = watchEndRequests([&form] { form.Form_QueryUnload(); });
    if (!form.Form_Load()) {
        // Another copy runs: leave quietly. A lock nobody holds is no copy, and is told.
        const QString problem = instanceLock.problem();
        if (problem.isEmpty())
            return 0;
        std::fprintf(stderr, "pictavo: cannot start: %s\n", qPrintable(problem));
        return 1;
    }
    // Later starts reach this copy here, now that it holds the instance lock.
    const std::unique_ptr<InstanceChannel> laterStarts = makeInstanceChannel();
    QString problem;
    if (!laterStarts->listen([&form](const QByteArray& asked) { return form.carryOut(asked); },
                             &problem))
        std::fprintf(stderr, "pictavo: later starts cannot reach this one: %s\n",
                     qPrintable(problem));
    // Ending the session saves too.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) { form.saveLists(); });
    form.showAtStart();
    // Once the window has had time to draw itself.
    constexpr std::chrono::milliseconds kSettle{500};
    QTimer::singleShot(kSettle, &form, [&form, request] {
        form.startupShown();
        giveBackFreedMemory();
        if (!request.isEmpty())
            tellRequestOutcome(request, QString::fromUtf8(form.carryOut(request.toLatin1())));
    });
    return application.exec();
}

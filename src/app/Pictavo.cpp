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
#include "switching/Switcher.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QSessionManager>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {
// How later starts reach the copy that runs, for both ends.
std::unique_ptr<InstanceChannel> makeInstanceChannel()
{
    return std::make_unique<SocketInstanceChannel>(instanceChannelPath());
}

// Asks the copy that holds the instance lock, which listens moments after taking it: a start
// that came in between finds nobody yet, and asks again.
InstanceReply askStartingPictavo(const QString& request)
{
    using namespace std::chrono_literals;
    constexpr std::chrono::seconds kTrying = 5s;
    constexpr std::chrono::milliseconds kAgain = 100ms;
    const std::unique_ptr<InstanceChannel> channel = makeInstanceChannel();
    const QDeadlineTimer deadline(kTrying);
    for (;;) {
        InstanceReply reply = channel->ask(request.toLatin1());
        if (reply.outcome != InstanceReply::NoCopy)
            return reply;
        if (deadline.hasExpired())
            return {InstanceReply::Failed,
                    QStringLiteral("another copy of Pictavo holds the instance lock, but takes "
                                   "no request at %1; --%2 was not carried out")
                        .arg(channel->path(), request)};
        std::this_thread::sleep_for(kAgain);
    }
}

// Later starts are heard from now on; their requests are carried out once ready says so.
void listenForLaterStarts(InstanceChannel& laterStarts, Form1& form,
                          const InstanceChannel::Ready& ready)
{
    QString problem;
    if (!laterStarts.listen([&form](const QByteArray& asked) { return form.carryOut(asked); },
                            ready, &problem))
        std::fprintf(stderr, "pictavo: later starts cannot reach this one: %s\n",
                     qPrintable(problem));
}
} // namespace

InstanceReply askRunningPictavo(const QString& request)
{
    return makeInstanceChannel()->ask(request.toLatin1());
}

int reportToCaller(const QString& request, const InstanceReply& reply)
{
    if (reply.outcome == InstanceReply::Answered)
        return tellRequestOutcome(request, reply.text);
    std::fprintf(stderr, "pictavo: %s\n", qPrintable(reply.text));
    return 1;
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
    // How later starts reach this copy, from the moment it holds the instance lock.
    std::unique_ptr<InstanceChannel> laterStarts = makeInstanceChannel();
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
        [&instanceLock, &laterStarts](const QString& unsaved) {
            // Everything worth keeping is on disk, or can't be put there: end now, wherever
            // the window was in the middle of; lists lost are said on the way out. The socket
            // goes first, while the lock still keeps a new copy from putting its own there.
            laterStarts.reset();
            instanceLock.release();
            if (!unsaved.isEmpty())
                std::fprintf(stderr,
                             "pictavo: the lists of pictures and folders were not saved: "
                             "%s\n",
                             qPrintable(unsaved));
            endProcessNow(unsaved.isEmpty() ? 0 : 1);
        },
        {}}; // instanceLockTaken: below, once there is a window to carry requests out

    Form1 form(services);
    // Requests are carried out between the user's own doings, never within them: once the
    // window is up, while no box waits for an answer and no change of the wallpaper runs.
    bool startedUp = false;
    const InstanceChannel::Ready ready = [&startedUp, &form] {
        return startedUp && QApplication::activeModalWidget() == nullptr &&
               !form.switcher().changing();
    };
    services.instanceLockTaken = [&laterStarts, &form, &ready] {
        listenForLaterStarts(*laterStarts, form, ready);
    };
    dialogs.setParentWidget(&form);
    // Being told to end saves as a close does, at any point: also while start-up still
    // waits on one of its reports.
    const auto endRequests = watchEndRequests([&form] { form.Form_QueryUnload(); });
    if (!form.Form_Load()) {
        // A lock nobody holds is no copy, and is told.
        const QString problem = instanceLock.problem();
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "pictavo: cannot start: %s\n", qPrintable(problem));
            return 1;
        }
        // Another copy runs, perhaps only just: a plain start leaves quietly, a request goes
        // to that copy.
        return request.isEmpty() ? 0 : reportToCaller(request, askStartingPictavo(request));
    }
    // Ending the session saves too.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) { form.saveLists(); });
    form.showAtStart();
    // Once the window has had time to draw itself.
    constexpr std::chrono::milliseconds kSettle{500};
    QTimer::singleShot(kSettle, &form, [&form, &startedUp, request] {
        form.startupShown();
        giveBackFreedMemory();
        // This start's own request first, then the ones later starts made meanwhile.
        if (!request.isEmpty())
            tellRequestOutcome(request, QString::fromUtf8(form.carryOut(request.toLatin1())));
        startedUp = true;
    });
    return application.exec();
}

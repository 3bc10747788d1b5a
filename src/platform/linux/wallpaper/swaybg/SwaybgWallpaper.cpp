#include "platform/linux/wallpaper/swaybg/SwaybgWallpaper.h"

#include "platform/Failure.h"
#include "platform/linux/Descriptor.h"
#include "platform/linux/PrivateFolder.h"
#include "platform/linux/wallpaper/picture/DesktopPicture.h"
#include "platform/linux/wallpaper/swaybg/WaylandGlobals.h"
#include "platform/WallpaperChoice.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
// glibc 2.36 declares these without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Waits up to `timeoutMs` for `fd` to become readable; a process descriptor does once the
// process has ended.
bool becomesReadable(int fd, int timeoutMs)
{
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (ready >= 0 || errno != EINTR)
            return ready > 0;
    }
}

// A process as this program knows it again later: its id, and its start time, which tells it
// from a later process that was given the same id.
struct Process
{
    pid_t pid = 0;
    unsigned long long startTime = 0;
};

struct ProcessInfo
{
    QByteArray name;
    unsigned long long startTime = 0;
    uid_t owner = 0;
};

// What /proc tells of process `pid`; nothing once it is gone.
std::optional<ProcessInfo> processInfo(pid_t pid)
{
    const QString folder = QStringLiteral("/proc/%1").arg(pid);
    QFile file(folder + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "PID (NAME) STATE PPID ...", where the name may hold anything, ')' and spaces included.
    const QByteArray line = file.readAll();
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // The start time is the 22nd field of the line; the list begins with the 3rd, the state.
    constexpr qsizetype startTimeField = 22 - 3;
    bool ok = false;
    const unsigned long long startTime =
        fields.size() > startTimeField ? fields[startTimeField].toULongLong(&ok) : 0;
    // /proc/PID belongs to the user the process runs as.
    const QFileInfo owner(folder);
    if (!ok || !owner.exists())
        return std::nullopt;
    return ProcessInfo{line.mid(open + 1, close - open - 1), startTime, owner.ownerId()};
}

// Whether `process` is still the swaybg it was when recorded, run by this user: a process id
// read from a file may have been given to anything since.
bool isOurSwaybg(const Process& process)
{
    const std::optional<ProcessInfo> info = processInfo(process.pid);
    return info && info->name == "swaybg" && info->owner == ::geteuid() &&
           info->startTime == process.startTime;
}

// The record is read and written through its folder's handle, never through a link at its
// name: a link there would otherwise have this program read, or overwrite, whatever it points at.
std::optional<Process> readRecord(const PrivateFolder& folder, const QString& name)
{
    const std::optional<QByteArray> text = folder.read(name, 100);
    if (!text)
        return std::nullopt;
    const QList<QByteArray> words = text->simplified().split(' ');
    bool pidOk = false;
    bool timeOk = false;
    const Process process{words.size() == 2 ? words[0].toInt(&pidOk) : 0,
                          words.size() == 2 ? words[1].toULongLong(&timeOk) : 0};
    if (!pidOk || !timeOk || process.pid <= 0)
        return std::nullopt;
    return process;
}

// Why the record could not be written; empty once it is.
QString writeRecord(const PrivateFolder& folder, const QString& name, const Process& process)
{
    return folder.replace(name, QByteArray::number(process.pid) + ' ' +
                                    QByteArray::number(process.startTime) + '\n');
}

// Ends `process` if it is still the swaybg recorded, and waits until it is gone.
void endSwaybg(const Process& process)
{
    // Opened before the check, the descriptor goes on naming the process checked even if it
    // ends and its id is given to another.
    const Descriptor handle(::pidfd_open(process.pid, 0));
    if (handle.get() < 0 || !isOurSwaybg(process))
        return;
    for (const int signal : {SIGTERM, SIGKILL}) {
        if (::pidfd_send_signal(handle.get(), signal, nullptr, 0) != 0 ||
            becomesReadable(handle.get(), SwaybgWallpaper::endTimeoutMs))
            break;
    }
    // One started by this run is a child of ours: not left a zombie. The descriptor makes sure
    // no other process is reaped instead.
    siginfo_t ended{};
    ::waitid(P_PIDFD, static_cast<id_t>(handle.get()), &ended, WEXITED | WNOHANG);
}

// Starts `program` with `arguments` and `environment`, detached: in a session of its own, in
// the root folder, with no standard input, its standard output thrown away, its standard error
// into `log`, no other descriptor of ours and no signal blocked or ignored.
pid_t startDetached(const QString& program, const QStringList& arguments,
                    const QHash<QString, QString>& environment, int log, int* error)
{
    QByteArrayList argumentBytes{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        argumentBytes.append(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    QByteArrayList variables;
    for (auto it = environment.constBegin(); it != environment.constEnd(); ++it)
        variables.append(it.key().toLocal8Bit() + '=' + it.value().toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, log, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    *error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return *error == 0 ? pid : -1;
}

// All that swaybg has written to its standard error so far (the first megabyte).
QByteArray readLog(int fd)
{
    QByteArray text;
    char buffer[4096];
    while (text.size() < (1 << 20)) {
        const ssize_t read = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        text.append(buffer, read);
    }
    return text;
}

// How far a swaybg has come, by its standard error: its own messages, and libwayland's log of
// the requests it sends and the events it gets (WAYLAND_DEBUG=client).
struct Progress
{
    bool connected = false;  // its first round trip came back: it has what it needs
    int drawn = 0;           // the surfaces the compositor has taken a picture for
    bool cannotShow = false; // it could not load the picture
    QStringList said;        // its own messages, without their time and source line
};

Progress progressIn(const QByteArray& log)
{
    // libwayland begins each line with a time stamp in brackets, swaybg with the date and the
    // source line; requests are marked "->", delete_id and done are only ever events. Newer
    // libwayland names objects with '#' where older ones use '@', and may name the queue too.
    static const QRegularExpression protocol(QStringLiteral("^\\[\\s*\\d+\\.\\d+\\]"));
    static const QRegularExpression source(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - \\[[^\\]]*\\] "));
    static const QRegularExpression attach(
        QStringLiteral("-> wl_surface[@#](\\d+)\\.attach\\(wl_buffer"));
    static const QRegularExpression commit(
        QStringLiteral("-> wl_surface[@#](\\d+)\\.commit\\(\\)"));
    static const QRegularExpression destroy(QStringLiteral("-> \\w+[@#](\\d+)\\.destroy\\(\\)"));
    static const QRegularExpression deleted(
        QStringLiteral("wl_display[@#]1\\.delete_id\\((\\d+)\\)"));
    static const QRegularExpression answer(QStringLiteral("wl_callback[@#]\\d+\\.done\\("));
    // A request is logged when it is queued, a moment before it is sent. The compositor has
    // taken a committed picture once it answers a request queued after the commit: swaybg
    // destroys its buffer right after committing it, and the compositor confirms the end of
    // the object with delete_id.
    QSet<QString> attached;  // surfaces whose next commit shows a picture
    QSet<QString> committed; // surfaces whose picture may not have reached the compositor
    QHash<QString, QSet<QString>> confirming; // objects destroyed after those commits
    QSet<QString> drawn;
    Progress progress;
    for (const QByteArray& bytes : log.split('\n')) {
        QString line = QString::fromLocal8Bit(bytes);
        if (protocol.match(line).hasMatch()) {
            // The object a request or event of `kind` names; empty when the line is not one.
            const auto named = [&line](const QRegularExpression& kind) {
                const QRegularExpressionMatch match = kind.match(line);
                return match.hasMatch() ? match.captured(1) : QString();
            };
            if (const QString surface = named(attach); !surface.isEmpty()) {
                attached.insert(surface);
            } else if (const QString shown = named(commit); !shown.isEmpty()) {
                if (attached.remove(shown))
                    committed.insert(shown);
            } else if (const QString ended = named(destroy); !ended.isEmpty()) {
                if (!committed.isEmpty())
                    confirming.insert(ended, committed);
            } else if (const QString gone = named(deleted); !gone.isEmpty()) {
                const QSet<QString> confirmed = confirming.take(gone);
                drawn.unite(confirmed);
                committed.subtract(confirmed);
            } else if (answer.match(line).hasMatch()) {
                progress.connected = true;
            }
            continue;
        }
        line.remove(source);
        // Which output takes which picture says nothing worth reporting.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("Found config")))
            continue;
        progress.said.append(line);
        if (line.startsWith(QLatin1String("Failed to load")))
            progress.cannotShow = true;
    }
    progress.drawn = static_cast<int>(drawn.size());
    return progress;
}

QString saying(Progress progress)
{
    // It says the same again for each screen, and whenever a screen changes.
    progress.said.removeDuplicates();
    const QString said = progress.said.join(u'\n').right(400).trimmed();
    return said.isEmpty() ? QString() : QStringLiteral(": ") + said;
}

QString howItEnded(const siginfo_t& ended)
{
    if (ended.si_code == CLD_EXITED)
        return QStringLiteral(" (exit code %1)").arg(ended.si_status);
    if (ended.si_code == CLD_KILLED || ended.si_code == CLD_DUMPED)
        return QStringLiteral(" (signal %1)").arg(ended.si_status);
    return {};
}

} // namespace

SwaybgWallpaper::SwaybgWallpaper(QHash<QString, QString> environment)
    : m_environment(std::move(environment))
{
}

QString SwaybgWallpaper::desktop() const
{
    const QString name = m_environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    return name.isEmpty() ? QStringLiteral("Wayland") : name;
}

QString SwaybgWallpaper::recordPath(const QHash<QString, QString>& environment)
{
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    const QString display =
        QFileInfo(environment.value(QStringLiteral("WAYLAND_DISPLAY"))).fileName();
    if (runtime.isEmpty() || display.isEmpty())
        return {};
    return QDir(runtime).filePath(QStringLiteral("pictavo-swaybg.%1.pid").arg(display));
}

void SwaybgWallpaper::setStyle(int style)
{
    requireStretch(style, desktop());
}

void SwaybgWallpaper::setPicture(const QString& path)
{
    // Absolute, so that swaybg reads no picture name as an option of its own.
    m_picture = existingPicture(path);
}

void SwaybgWallpaper::apply()
{
    const QString desktop = this->desktop();
    requirePicture(m_picture, desktop);
    const QString display = m_environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    const QString record = recordPath(m_environment);
    if (record.isEmpty())
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: the session names no Wayland "
                                     "display and runtime folder (WAYLAND_DISPLAY and "
                                     "XDG_RUNTIME_DIR)")
                          .arg(desktop));

    // Asked at every change: a compositor can be replaced without the session's variables
    // changing, and the screens counted here are the surfaces swaybg will draw.
    const QString socket = waylandSocket(m_environment);
    const WaylandGlobals globals = askWaylandGlobals(socket, answerTimeoutMs);
    if (!globals.problem.isEmpty())
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: the Wayland display \"%2\" "
                                     "(%3) cannot be reached: %4")
                          .arg(desktop, display, socket, globals.problem));
    if (!globals.interfaces.contains(QStringLiteral("zwlr_layer_shell_v1")))
        throw Failure(noWallpaperReason(m_environment));

    const QString path = m_environment.value(QStringLiteral("PATH"));
    const QString program = QStandardPaths::findExecutable(
        QStringLiteral("swaybg"),
        path.isEmpty() ? QStringList() : path.split(u':', Qt::SkipEmptyParts));
    if (program.isEmpty())
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: the program swaybg is not "
                                     "installed (not found on PATH; Debian package swaybg)")
                          .arg(desktop));

    // The runtime folder is trusted with the record only when no one else may put a link or a
    // file of theirs in it.
    const PrivateFolder folder(QFileInfo(record).path());
    const QString recordName = QFileInfo(record).fileName();
    const std::optional<Process> previous = readRecord(folder, recordName);
    // swaybg's standard error, kept in memory only: it may write to it for as long as it runs.
    const Descriptor log(::memfd_create("swaybg", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (log.get() < 0)
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: no room for the messages of "
                                     "swaybg: %2")
                          .arg(desktop, systemError(errno)));
    QHash<QString, QString> environment = m_environment;
    // libwayland's log of the requests swaybg sends tells when it has drawn.
    environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    int error = 0;
    const pid_t pid = startDetached(
        program, {QStringLiteral("-i"), m_picture, QStringLiteral("-m"), QStringLiteral("stretch")},
        environment, log.get(), &error);
    if (pid < 0)
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: %2 did not start: %3")
                          .arg(desktop, program, systemError(error)));
    const std::optional<ProcessInfo> info = processInfo(pid);
    const Process started{pid, info ? info->startTime : 0};

    // Up once it has drawn on every screen, or, with no screen to draw on, once it has all it
    // needs from the compositor. One still running without either when the time is up is taken
    // as up all the same: it may still be decoding a very large picture.
    const auto deadline = steady_clock::now() + milliseconds(drawTimeoutMs);
    for (;;) {
        // A child not yet waited for keeps its id. Without one, SIGCHLD is ignored and the
        // child is gone once it has ended.
        siginfo_t status{};
        const bool ended = ::waitid(P_PID, static_cast<id_t>(pid), &status, WEXITED | WNOHANG) != 0
                               ? errno == ECHILD
                               : status.si_pid == pid;
        const Progress progress = progressIn(readLog(log.get()));
        if (ended)
            throw Failure(QStringLiteral("Cannot set the %1 wallpaper: swaybg ended at once%2%3")
                              .arg(desktop, howItEnded(status), saying(progress)));
        if (progress.cannotShow) {
            endSwaybg(started);
            throw Failure(QStringLiteral("Cannot set the %1 wallpaper to \"%2\": swaybg cannot "
                                         "show it%3")
                              .arg(desktop, m_picture, saying(progress)));
        }
        if (globals.outputs > 0 ? progress.drawn >= globals.outputs : progress.connected)
            break;
        if (steady_clock::now() >= deadline)
            break;
        ::poll(nullptr, 0, 10);
    }

    // Nothing reads the log from here on, and swaybg may run for weeks: emptied and sealed
    // against growing, so that whatever it goes on writing is refused, not kept.
    if (::ftruncate(log.get(), 0) == 0)
        ::fcntl(log.get(), F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SEAL);

    // Recorded before the previous one ends: whatever happens next, the one showing is known.
    if (!folder.isUsable())
        throw Failure(QStringLiteral("The %1 wallpaper is set, but the swaybg that shows it "
                                     "cannot be recorded in the runtime folder %2: %3. The next "
                                     "change will not end it")
                          .arg(desktop, folder.path(), folder.problem()));
    const QString unwritten = writeRecord(folder, recordName, started);
    if (previous && previous->pid != pid)
        endSwaybg(*previous);
    if (!unwritten.isEmpty())
        throw Failure(QStringLiteral("The %1 wallpaper is set, but %2 cannot be written (%3): "
                                     "the next change will not end the swaybg that shows it")
                          .arg(desktop, record, unwritten));
}

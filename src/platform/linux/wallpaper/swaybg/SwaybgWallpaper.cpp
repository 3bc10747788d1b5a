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
#include <pthread.h>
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
    // No swaybg is a child of ours (see DetachedProcess): whoever it was handed to reaps it.
    for (const int signal : {SIGTERM, SIGKILL}) {
        if (::pidfd_send_signal(handle.get(), signal, nullptr, 0) != 0 ||
            becomesReadable(handle.get(), SwaybgWallpaper::endTimeoutMs))
            break;
    }
}

// Writes all of `size` bytes at `data` to `fd`, with nothing but system calls.
void writeWhole(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t wrote = ::write(fd, bytes, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        bytes += wrote;
        size -= static_cast<size_t>(wrote);
    }
}

// Reads all of `size` bytes into `data` from `fd`; false at its end first.
bool readWhole(int fd, void* data, size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// A program started detached: in a session of its own, in the root folder, with no standard
// input, its standard output thrown away, its standard error into a log, no other descriptor
// of ours and no signal blocked or ignored. It is not a child of this process, which would
// otherwise have to reap it whenever it ends, weeks later maybe: a short-lived child of ours
// (the starter) starts it and, while this process waits to see it draw, reports how it ended
// if it does; once let go, the starter ends, and the program passes to init (or the session's
// subreaper), which reaps it.
class DetachedProcess
{
public:
    // What the starter reports: the program's process id (or why there is none), then how
    // it ended.
    struct Report
    {
        int pid = -1;
        int error = 0;
        int code = 0;
        int status = 0;
    };

    DetachedProcess(const QString& program, const QStringList& arguments,
                    const QHash<QString, QString>& environment, int log)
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

        // report: the starter's reports; exec: the program's exec() error, closed by a
        // successful exec; release: closed by this process to let the starter go.
        int report[2] = {-1, -1};
        int exec[2] = {-1, -1};
        int release[2] = {-1, -1};
        if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(exec, O_CLOEXEC) != 0 ||
            ::pipe2(release, O_CLOEXEC) != 0) {
            m_error = errno;
            for (const int fd : {report[0], report[1], exec[0], exec[1], release[0], release[1]})
                if (fd >= 0)
                    ::close(fd);
            return;
        }
        // The starter runs with every signal blocked: it ends when let go, or with this
        // process, whose end closes `release` too. The program gets them all back.
        sigset_t all;
        sigfillset(&all);
        sigset_t before;
        ::pthread_sigmask(SIG_SETMASK, &all, &before);
        m_starter = ::fork();
        if (m_starter == 0) {
            ::close(report[0]);
            ::close(exec[0]);
            ::close(release[1]);
            runStarter(argv.data(), envp.data(), log, report[1], exec[1], release[0]);
        }
        const int forkError = errno;
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        ::close(report[1]);
        ::close(exec[1]);
        ::close(release[0]);
        m_report = report[0];
        m_release = release[1];
        if (m_starter < 0) {
            m_error = forkError;
            ::close(exec[0]);
            return;
        }
        Report started;
        if (!readWhole(m_report, &started, sizeof started)) {
            m_error = EIO;
        } else if (started.pid < 0) {
            m_error = started.error;
        } else {
            int execError = 0;
            // Nothing to read once the program runs: exec() closed its end.
            if (readWhole(exec[0], &execError, sizeof execError))
                m_error = execError;
            else
                m_pid = started.pid;
        }
        ::close(exec[0]);
    }
    ~DetachedProcess() { letGo(); }
    DetachedProcess(const DetachedProcess&) = delete;
    DetachedProcess& operator=(const DetachedProcess&) = delete;

    // The program's process id; -1 when it did not start, error() telling why.
    pid_t pid() const { return m_pid; }
    int error() const { return m_error; }

    // Whether the program has ended, told by the starter while it has not been let go; how
    // it ended in `ended`.
    bool hasEnded(siginfo_t* ended)
    {
        pollfd readable{m_report, POLLIN, 0};
        Report report;
        if (m_report < 0 || ::poll(&readable, 1, 0) <= 0 ||
            !readWhole(m_report, &report, sizeof report))
            return false;
        ended->si_code = report.code;
        ended->si_status = report.status;
        return true;
    }

    // From now on the program is on its own: the starter ends, and is reaped here.
    void letGo()
    {
        for (int* fd : {&m_release, &m_report}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
        if (m_starter > 0) {
            siginfo_t ended{};
            while (::waitid(P_PID, static_cast<id_t>(m_starter), &ended, WEXITED) != 0 &&
                   errno == EINTR) {
            }
        }
        m_starter = -1;
    }

private:
    // The starter, in the child of a process that may run threads: system calls alone.
    [[noreturn]] static void runStarter(char* const argv[], char* const envp[], int log, int report,
                                        int exec, int release)
    {
        Report started;
        started.pid = ::fork();
        if (started.pid == 0)
            runProgram(argv, envp, log, exec);
        started.error = errno;
        ::close(exec);
        writeWhole(report, &started, sizeof started);
        if (started.pid < 0)
            ::_exit(1);
        const int program = ::pidfd_open(started.pid, 0);
        pollfd watched[2] = {{program, POLLIN, 0}, {release, POLLIN, 0}};
        for (;;) {
            if (::poll(watched, 2, -1) < 0 && errno != EINTR)
                ::_exit(1);
            if (watched[1].revents != 0)
                ::_exit(0);
            if (watched[0].revents != 0) {
                siginfo_t ended{};
                if (::waitid(P_PID, static_cast<id_t>(started.pid), &ended, WEXITED) == 0) {
                    const Report end{started.pid, 0, ended.si_code, ended.si_status};
                    writeWhole(report, &end, sizeof end);
                }
                ::_exit(0);
            }
        }
    }

    // The program, in the starter's child: system calls alone.
    [[noreturn]] static void runProgram(char* const argv[], char* const envp[], int log, int exec)
    {
        ::setsid();
        const int input = ::open("/dev/null", O_RDONLY);
        const int output = ::open("/dev/null", O_WRONLY);
        if (input < 0 || output < 0 || ::dup2(input, STDIN_FILENO) < 0 ||
            ::dup2(output, STDOUT_FILENO) < 0 || ::dup2(log, STDERR_FILENO) < 0 ||
            ::chdir("/") != 0) {
            const int error = errno;
            writeWhole(exec, &error, sizeof error);
            ::_exit(127);
        }
        // Every descriptor but the three standard ones and the one telling an exec() failure,
        // which exec() closes.
        if (exec > STDERR_FILENO + 1)
            ::close_range(STDERR_FILENO + 1, static_cast<unsigned>(exec) - 1, 0);
        ::close_range(static_cast<unsigned>(exec) + 1, ~0U, 0);
        struct sigaction byDefault
        {
        };
        byDefault.sa_handler = SIG_DFL;
        for (int signal = 1; signal < NSIG; ++signal)
            ::sigaction(signal, &byDefault, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(argv[0], argv, envp);
        const int error = errno;
        writeWhole(exec, &error, sizeof error);
        ::_exit(127);
    }

    pid_t m_pid = -1;
    pid_t m_starter = -1;
    int m_error = 0;
    int m_report = -1;
    int m_release = -1;
};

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
    DetachedProcess swaybg(
        program, {QStringLiteral("-i"), m_picture, QStringLiteral("-m"), QStringLiteral("stretch")},
        environment, log.get());
    const pid_t pid = swaybg.pid();
    if (pid < 0)
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: %2 did not start: %3")
                          .arg(desktop, program, systemError(swaybg.error())));
    const std::optional<ProcessInfo> info = processInfo(pid);
    const Process started{pid, info ? info->startTime : 0};

    // Up once it has drawn on every screen, or, with no screen to draw on, once it has all it
    // needs from the compositor. One still running without either when the time is up is taken
    // as up all the same: it may still be decoding a very large picture.
    const auto deadline = steady_clock::now() + milliseconds(drawTimeoutMs);
    for (;;) {
        siginfo_t status{};
        const bool ended = swaybg.hasEnded(&status);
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

    swaybg.letGo();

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

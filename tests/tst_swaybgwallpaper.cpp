#include "FailureOf.h"
#include "HostilePaths.h"
#include "SessionEnvironment.h"
#include "platform/Failure.h"
#include "platform/linux/wallpaper/swaybg/SwaybgWallpaper.h"
#include "platform/linux/wallpaper/swaybg/WaylandGlobals.h"
#include "platform/WallpaperChoice.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Whether something accepts connections on the Unix socket `socket`.
bool listens(const QString& socket)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socket);
    if (static_cast<size_t>(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

// A real wlroots compositor of the test's own: headless, drawing with pixman, in a folder of its
// own with its own runtime folder. sway refuses to run as root, so when the test does, the
// compositors run as nobody; root still reaches their sockets.
class HeadlessCompositor
{
public:
    HeadlessCompositor() = default;
    HeadlessCompositor(const HeadlessCompositor&) = delete;
    HeadlessCompositor& operator=(const HeadlessCompositor&) = delete;
    ~HeadlessCompositor() { stop(); }

    // Starts `command` (a program on PATH and its arguments); why it did not come up, if not.
    QString start(const QStringList& command)
    {
        const QString program = QStandardPaths::findExecutable(command.constFirst());
        if (program.isEmpty())
            return QStringLiteral("%1 is not installed (Debian package %1)").arg(command.first());
        if (!m_folder.isValid())
            return QStringLiteral("no temporary folder");
        m_runtime = m_folder.filePath(QStringLiteral("run"));
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        for (const char* name : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY", "SWAYSOCK"})
            environment.remove(QString::fromLatin1(name));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(m_folder.path());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // A process group of its own, so that what it starts ends with it; and ended with the
        // test, however that ends.
        m_process.setChildProcessModifier([] {
            ::setsid();
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        });
        QStringList arguments = command;
        arguments[0] = program;
        if (::getuid() == 0) {
            QProcess::execute(
                QStringLiteral("chown"),
                {QStringLiteral("-R"), QStringLiteral("65534:65534"), m_folder.path()});
            m_process.start(QStringLiteral("setpriv"),
                            QStringList{QStringLiteral("--reuid=65534"),
                                        QStringLiteral("--regid=65534"),
                                        QStringLiteral("--clear-groups"),
                                        // The change of user clears the signal set above.
                                        QStringLiteral("--pdeathsig=TERM")} +
                                arguments);
        } else {
            m_process.start(program, arguments.mid(1));
        }
        // The session's own runtime folder, where the program keeps its record: the user's
        // alone, as a login makes it, while the compositor's socket may be in a folder of
        // nobody's.
        m_session = m_runtime;
        if (::getuid() == 0) {
            m_session = m_folder.filePath(QStringLiteral("session"));
            QDir().mkpath(m_session);
            QFile::setPermissions(m_session,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const bool up = QTest::qWaitFor(
            [&] {
                // Up once it listens: its socket is there a moment before.
                for (const QString& name :
                     QDir(m_runtime).entryList({QStringLiteral("wayland-*")}, QDir::System))
                    if (!name.endsWith(QLatin1String(".lock")) &&
                        listens(QDir(m_runtime).filePath(name)))
                        m_display = name;
                return !m_display.isEmpty() || m_process.state() == QProcess::NotRunning;
            },
            20000);
        if (!up || m_display.isEmpty())
            return QStringLiteral("%1 does not start here: %2")
                .arg(command.first(), QString::fromLocal8Bit(m_process.readAll().right(300)));
        return {};
    }

    void stop()
    {
        // Its process group, which has its id.
        const auto group = static_cast<pid_t>(m_process.processId());
        if (group <= 0)
            return;
        ::kill(-group, SIGTERM);
        if (!m_process.waitForFinished(5000))
            ::kill(-group, SIGKILL);
        m_process.waitForFinished();
        // What it started while already told to end.
        ::kill(-group, SIGKILL);
    }

    // The session of a program run on this compositor, as the program would see it: only its
    // display (by its full path when the runtime folder is not the compositor's), its runtime
    // folder and a PATH.
    QHash<QString, QString> session() const
    {
        return {{QStringLiteral("WAYLAND_DISPLAY"),
                 m_session == m_runtime ? m_display : QDir(m_runtime).filePath(m_display)},
                {QStringLiteral("XDG_RUNTIME_DIR"), m_session},
                {QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")}};
    }
    QProcessEnvironment processEnvironment() const
    {
        QProcessEnvironment environment;
        const QHash<QString, QString> variables = session();
        for (auto it = variables.constBegin(); it != variables.constEnd(); ++it)
            environment.insert(it.key(), it.value());
        return environment;
    }

    // The session's runtime folder.
    QString runtime() const { return m_session; }
    QString folder() const { return m_folder.path(); }

    // The screen as grim reads it back; a null image while there is none to read.
    QImage screen() const
    {
        QProcess grim;
        grim.setProcessEnvironment(processEnvironment());
        grim.start(QStringLiteral("grim"),
                   {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
        if (!grim.waitForFinished(10000) || grim.exitCode() != 0)
            return {};
        return QImage::fromData(grim.readAllStandardOutput(), "PPM");
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_runtime; // the compositor's
    QString m_session; // the session's
    QString m_display;
};

// A point of the screen, as a fraction of its width and height, and the colour expected there.
struct Spot
{
    double x = 0;
    double y = 0;
    QColor colour;
};

// The corners (just inside: the stretched picture's edges blend) and the middle.
QList<Spot> allOver(const QColor& colour)
{
    return {{0.05, 0.05, colour},
            {0.95, 0.05, colour},
            {0.5, 0.5, colour},
            {0.05, 0.95, colour},
            {0.95, 0.95, colour}};
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

QString described(const QColor& colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

QString savePicture(const QString& path, const QImage& image)
{
    if (!image.save(path, "PNG"))
        qFatal("cannot write the picture %s", qPrintable(path));
    return path;
}

QImage solid(const QColor& colour, int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// What /proc says of a process: its name, state, start time and owner; empty once it is gone.
struct ProcessState
{
    QByteArray name;
    char state = 0;
    unsigned long long startTime = 0;
    uid_t owner = 0;
    pid_t parent = 0;
};

std::optional<ProcessState> processState(pid_t pid)
{
    const QString folder = QStringLiteral("/proc/%1").arg(pid);
    QFile file(folder + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "PID (NAME) STATE ...": the start time is the 22nd field, the 20th after the name.
    const QByteArray line = file.readAll();
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (open < 0 || close < open || fields.size() < 20)
        return std::nullopt;
    return ProcessState{line.mid(open + 1, close - open - 1), fields[0].at(0),
                        fields[19].toULongLong(), QFileInfo(folder).ownerId(), fields[1].toInt()};
}

// Neither gone nor ended and waiting for its parent to notice.
bool isRunning(pid_t pid)
{
    const std::optional<ProcessState> state = processState(pid);
    return state && state->state != 'Z' && state->state != 'X';
}

// Run as `tst_swaybgwallpaper --apply-and-end PICTURE`: sets the wallpaper of the session this
// process runs in, as the program does, and ends.
int applyAndEnd(const char* picture)
{
    QHash<QString, QString> session;
    for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "PATH"})
        session.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    try {
        SwaybgWallpaper wallpaper(session);
        wallpaper.setStyle(Wallpaper::StyleStretch);
        wallpaper.setPicture(QFile::decodeName(picture));
        wallpaper.apply();
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.description()));
        return 1;
    }
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(Spot)

// Wallpapers set through swaybg on a real wlroots compositor and read back from its screen with
// grim. sway stands for every compositor with the layer shell: it is run as a Wayland desktop
// this program does not know (no SWAYSOCK), and draws no background of its own. cage, a kiosk,
// has no layer shell.
class TestSwaybgWallpaper : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pictures;
    QString m_bin; // a swaybg that ends at once
    HeadlessCompositor m_compositor;
    int m_hue = 0;

    QString picture(const QString& name) const { return m_pictures.filePath(name); }

    // Sets the wallpaper as the program does at a change; what failed, if anything did.
    static QString apply(const QString& picture, const QHash<QString, QString>& session)
    {
        return failureOf([&] {
            SwaybgWallpaper wallpaper(session);
            wallpaper.setStyle(Wallpaper::StyleStretch);
            wallpaper.setPicture(picture);
            wallpaper.apply();
        });
    }
    QString changeTo(const QString& picture) const
    {
        return apply(picture, m_compositor.session());
    }

    // Waits for the screen to show every spot; what it showed instead, if it did not.
    QString screenShows(const QList<Spot>& spots) const
    {
        QString seen;
        const bool shown = QTest::qWaitFor(
            [&] {
                const QImage screen = m_compositor.screen();
                seen = screen.isNull() ? QStringLiteral("no screen") : QString();
                for (const Spot& spot : spots) {
                    if (screen.isNull())
                        break;
                    const QPoint at(int(spot.x * screen.width()), int(spot.y * screen.height()));
                    const QColor colour = screen.pixelColor(at);
                    if (!near(colour, spot.colour))
                        seen += QStringLiteral("%1,%2 is %3, not %4; ")
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(described(colour), described(spot.colour));
                }
                return seen.isEmpty();
            },
            5000);
        return shown ? QString() : seen;
    }

    // The swaybg processes of this user drawing on the test's compositor, started in a session
    // with the runtime folder `runtime` (the compositor's session's unless named).
    QList<pid_t> swaybgsHere(const QString& runtimeFolder = {}) const
    {
        QList<pid_t> found;
        const QByteArray runtime =
            "XDG_RUNTIME_DIR=" +
            QFile::encodeName(runtimeFolder.isEmpty() ? m_compositor.runtime() : runtimeFolder);
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t pid = entry.toInt(&number);
            const std::optional<ProcessState> state = number ? processState(pid) : std::nullopt;
            if (!state || state->name != "swaybg" || state->owner != ::geteuid() || !isRunning(pid))
                continue;
            QFile variables(QStringLiteral("/proc/%1/environ").arg(pid));
            if (variables.open(QIODevice::ReadOnly) &&
                variables.readAll().split('\0').contains(runtime))
                found.append(pid);
        }
        return found;
    }

    // The process the record names, and its start time.
    std::pair<pid_t, unsigned long long> recorded() const
    {
        QFile file(SwaybgWallpaper::recordPath(m_compositor.session()));
        if (!file.open(QIODevice::ReadOnly))
            return {0, 0};
        const QList<QByteArray> words = file.readAll().simplified().split(' ');
        return {words.value(0).toInt(), words.value(1).toULongLong()};
    }

    bool writeRecord(pid_t pid, unsigned long long startTime) const
    {
        QFile file(SwaybgWallpaper::recordPath(m_compositor.session()));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(QByteArray::number(pid) + ' ' + QByteArray::number(startTime) + '\n') > 0;
    }

    // Ends the swaybg processes drawing here, so that the record names none of them.
    void endSwaybgsHere(const QString& runtimeFolder = {})
    {
        const QList<pid_t> running = swaybgsHere(runtimeFolder);
        for (const pid_t pid : running)
            ::kill(pid, SIGTERM);
        QVERIFY(QTest::qWaitFor(
            [&] { return std::none_of(running.begin(), running.end(), isRunning); }));
    }

    // The only swaybg drawing here is the one recorded.
    void onlyTheRecordedSwaybgRuns() { QCOMPARE(swaybgsHere(), QList<pid_t>{recorded().first}); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pictures.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("swaybg")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("grim")).isEmpty())
            QSKIP("swaybg and grim are not installed (Debian packages swaybg and grim)");
        // A 4:3 screen, so that a 2:1 picture shows whether it is stretched, fitted or cropped.
        QFile config(m_compositor.folder() + QStringLiteral("/config"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("xwayland disable\nswaybg_command -\noutput HEADLESS-1 mode 400x300\n");
        config.close();
        const QString problem =
            m_compositor.start({QStringLiteral("sway"), QStringLiteral("-c"), config.fileName()});
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        // Up once it has a screen to read back.
        QVERIFY2(QTest::qWaitFor([&] { return !m_compositor.screen().isNull(); }, 20000),
                 "the compositor shows no screen");
        savePicture(picture(QStringLiteral("red.png")), solid(Qt::red));
        savePicture(picture(QStringLiteral("green.png")), solid(Qt::green, 48, 64));
        QImage quarter = solid(Qt::blue, 200, 100);
        for (int y = 0; y < quarter.height(); ++y)
            for (int x = 0; x < quarter.width() / 4; ++x)
                quarter.setPixelColor(x, y, Qt::red);
        savePicture(picture(QStringLiteral("quarter red.png")), quarter);
        // Slow to decode: swaybg takes a while before it draws it.
        savePicture(picture(QStringLiteral("large.png")), solid(Qt::green, 6000, 4500));

        m_bin = m_pictures.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(m_bin));
        QFile failing(m_bin + QStringLiteral("/swaybg"));
        QVERIFY(failing.open(QIODevice::WriteOnly));
        failing.write("#!/bin/sh\necho 'no screen to draw on' >&2\nexit 3\n");
        failing.close();
        QVERIFY(failing.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    void cleanupTestCase()
    {
        endSwaybgsHere();
        m_compositor.stop();
    }

    void thePictureCoversTheScreenStretched_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<Spot>>("spots");
        QTest::newRow("red") << QStringLiteral("red.png") << allOver(Qt::red);
        QTest::newRow("green, taller than wide")
            << QStringLiteral("green.png") << allOver(Qt::green);
        // 2:1 on a 4:3 screen: the edge at a quarter of the width, from the top to the bottom.
        QTest::newRow("a quarter red, the rest blue")
            << QStringLiteral("quarter red.png")
            << QList<Spot>{{0.05, 0.05, Qt::red},  {0.23, 0.05, Qt::red},  {0.23, 0.95, Qt::red},
                           {0.05, 0.95, Qt::red},  {0.27, 0.05, Qt::blue}, {0.27, 0.95, Qt::blue},
                           {0.95, 0.05, Qt::blue}, {0.6, 0.5, Qt::blue},   {0.95, 0.95, Qt::blue}};
    }
    void thePictureCoversTheScreenStretched()
    {
        QFETCH(QString, name);
        QFETCH(QList<Spot>, spots);
        QCOMPARE(changeTo(picture(name)), QString());
        const QString seen = screenShows(spots);
        QVERIFY2(seen.isEmpty(), qPrintable(seen));
        // Each change ended the swaybg of the one before.
        onlyTheRecordedSwaybgRuns();
    }

    void aSwaybgThatShowsThePictureLogsNoMore()
    {
        QCOMPARE(changeTo(picture(QStringLiteral("red.png"))), QString());
        const pid_t pid = recorded().first;
        QVERIFY(pid > 0);
        // Its standard error, the log it was started with, opened again as it writes to it.
        const QByteArray path = "/proc/" + QByteArray::number(pid) + "/fd/2";
        const int log = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        QVERIFY2(log >= 0, std::strerror(errno));
        struct stat status
        {
        };
        const bool stated = ::fstat(log, &status) == 0;
        const ssize_t written = ::write(log, "more\n", 5);
        const int error = errno;
        ::close(log);
        QVERIFY(stated);
        QCOMPARE(status.st_size, off_t(0));
        QCOMPARE(written, ssize_t(-1));
        QCOMPARE(error, EPERM);
    }

    void theOldPictureStaysUntilTheNewOneIsDrawn()
    {
        QCOMPARE(changeTo(picture(QStringLiteral("red.png"))), QString());
        QString seen = screenShows(allOver(Qt::red));
        QVERIFY2(seen.isEmpty(), qPrintable(seen));
        // Had the red one ended before the green one was drawn, the screen would be bare now.
        QCOMPARE(changeTo(picture(QStringLiteral("large.png"))), QString());
        const QImage screen = m_compositor.screen();
        QVERIFY(!screen.isNull());
        for (const Spot& spot : allOver(Qt::green)) {
            const QColor colour =
                screen.pixelColor(int(spot.x * screen.width()), int(spot.y * screen.height()));
            QVERIFY2(near(colour, spot.colour), qPrintable(described(colour)));
        }
        onlyTheRecordedSwaybgRuns();
    }

    void aLaterRunReplacesTheSwaybgOfTheOneBefore()
    {
        // The program sets a picture and ends, and so does the rest of its process group, as
        // when the terminal it was started from closes: its swaybg goes on showing the picture.
        QProcess earlier;
        earlier.setProcessEnvironment(m_compositor.processEnvironment());
        earlier.setChildProcessModifier([] { ::setsid(); });
        earlier.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--apply-and-end"), picture(QStringLiteral("red.png"))});
        QVERIFY2(earlier.waitForStarted(), qPrintable(earlier.errorString()));
        const auto group = static_cast<pid_t>(earlier.processId());
        QVERIFY(group > 0);
        QVERIFY2(earlier.waitForFinished(30000), qPrintable(earlier.errorString()));
        QVERIFY2(earlier.exitCode() == 0, earlier.readAllStandardError().constData());
        ::kill(-group, SIGHUP);
        const pid_t shown = recorded().first;
        QString seen = screenShows(allOver(Qt::red));
        QVERIFY2(seen.isEmpty(), qPrintable(seen));
        QVERIFY(isRunning(shown));

        // The next run ends it once its own swaybg has drawn.
        QCOMPARE(changeTo(picture(QStringLiteral("green.png"))), QString());
        QVERIFY(!isRunning(shown));
        QVERIFY(recorded().first != shown);
        onlyTheRecordedSwaybgRuns();
        seen = screenShows(allOver(Qt::green));
        QVERIFY2(seen.isEmpty(), qPrintable(seen));
    }

    void aStaleRecordEndsNothingElse_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another program") << QStringLiteral("sleep");
        QTest::newRow("a swaybg of another user") << QStringLiteral("nobody's swaybg");
        QTest::newRow("a swaybg started since") << QStringLiteral("later swaybg");
    }
    void aStaleRecordEndsNothingElse()
    {
        // The recorded process id now belongs to a process that is not the swaybg recorded.
        QFETCH(QString, kind);
        endSwaybgsHere();
        QProcess other;
        other.setProcessEnvironment(m_compositor.processEnvironment());
        const QStringList solidColour{QStringLiteral("-c"), QStringLiteral("000080")};
        if (kind == QLatin1String("sleep")) {
            other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        } else if (kind == QLatin1String("nobody's swaybg")) {
            if (::getuid() == 0)
                other.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=65534"),
                                                                   QStringLiteral("--regid=65534"),
                                                                   QStringLiteral("--clear-groups"),
                                                                   QStringLiteral("swaybg")} +
                                                           solidColour);
            else
                QSKIP("only root can start a process of another user");
        } else {
            other.start(QStringLiteral("swaybg"), solidColour);
        }
        QVERIFY(other.waitForStarted());
        const auto pid = static_cast<pid_t>(other.processId());
        const QByteArray name = kind == QLatin1String("sleep") ? "sleep" : "swaybg";
        QVERIFY(QTest::qWaitFor([&] {
            const std::optional<ProcessState> state = processState(pid);
            return state && state->name == name;
        }));
        const unsigned long long startTime = processState(pid)->startTime;
        QVERIFY(
            writeRecord(pid, kind == QLatin1String("later swaybg") ? startTime - 1 : startTime));

        QCOMPARE(changeTo(picture(QStringLiteral("red.png"))), QString());
        QVERIFY(isRunning(pid));
        QVERIFY(recorded().first != pid);
        other.kill();
        other.waitForFinished();
    }

    void aPictureSwaybgCannotShowKeepsTheWallpaper()
    {
        QCOMPARE(changeTo(picture(QStringLiteral("green.png"))), QString());
        const pid_t shown = recorded().first;
        const QString broken = makePicture(m_pictures.path(), QStringLiteral("broken.jpg"));
        const QString why = apply(broken, m_compositor.session());
        QVERIFY2(why.startsWith(QStringLiteral("Cannot set the Wayland wallpaper to \"%1\": swaybg "
                                               "cannot show it: Failed to load background image")
                                    .arg(broken)),
                 qPrintable(why));
        // The swaybg showing the wallpaper before goes on, and the new one is gone.
        QCOMPARE(recorded().first, shown);
        onlyTheRecordedSwaybgRuns();
        const QString seen = screenShows(allOver(Qt::green));
        QVERIFY2(seen.isEmpty(), qPrintable(seen));
    }

    void theReasonIsNamed_data()
    {
        // The session's variables that differ (removed when empty), and what is reported.
        QTest::addColumn<Environment>("changes");
        QTest::addColumn<QString>("reason");
        const QString noSwaybg = QStringLiteral("the program swaybg is not installed (not found "
                                                "on PATH; Debian package swaybg)");
        QTest::newRow("swaybg not installed")
            << environment({{"PATH", "/nonexistent"}})
            << QStringLiteral("Cannot set the Wayland wallpaper: ") + noSwaybg;
        QTest::newRow("swaybg not installed, the desktop named")
            << environment({{"PATH", "/nonexistent"}, {"XDG_CURRENT_DESKTOP", "Wayfire"}})
            << QStringLiteral("Cannot set the Wayfire wallpaper: ") + noSwaybg;
        QTest::newRow("swaybg ends at once")
            << environment({{"PATH", "$BIN"}})
            << QStringLiteral("Cannot set the Wayland wallpaper: swaybg ended at once (exit code "
                              "3): no screen to draw on");
        QTest::newRow("no compositor on the display")
            << environment({{"WAYLAND_DISPLAY", "wayland-none"}})
            << QStringLiteral("Cannot set the Wayland wallpaper: the Wayland display "
                              "\"wayland-none\" ($RUNTIME/wayland-none) cannot be reached: No "
                              "such file or directory");
        QTest::newRow("no runtime folder")
            << environment({{"XDG_RUNTIME_DIR", ""}})
            << QStringLiteral("Cannot set the Wayland wallpaper: the session names no Wayland "
                              "display and runtime folder (WAYLAND_DISPLAY and XDG_RUNTIME_DIR)");
    }
    void theReasonIsNamed()
    {
        QFETCH(Environment, changes);
        QFETCH(QString, reason);
        QHash<QString, QString> session = m_compositor.session();
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
            if (it.value().isEmpty())
                session.remove(it.key());
            else
                session.insert(it.key(), QString(it.value()).replace(QLatin1String("$BIN"), m_bin));
        }
        reason.replace(QLatin1String("$RUNTIME"), m_compositor.runtime());
        QCOMPARE(apply(picture(QStringLiteral("red.png")), session), reason);
    }

    void aCompositorWithoutLayerShellIsToldWhy()
    {
        // cage shows one program full screen, and has nothing to put a wallpaper on.
        HeadlessCompositor cage;
        const QString problem = cage.start({QStringLiteral("cage"), QStringLiteral("--"),
                                            QStringLiteral("sleep"), QStringLiteral("600")});
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        QHash<QString, QString> session = cage.session();
        session.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("cage"));
        QCOMPARE(chooseWallpaperBackend(session), WallpaperBackend::Wlroots);
        QCOMPARE(apply(picture(QStringLiteral("red.png")), session),
                 QStringLiteral("Cannot set the wallpaper of this Wayland desktop: the session "
                                "names a desktop this program does not know (cage), no desktop "
                                "shell that draws the background (plasmashell, GNOME Shell, "
                                "Cinnamon, xfdesktop) is on the session bus, and its compositor "
                                "offers no wlroots layer shell for swaybg. The background can be "
                                "set on GNOME, Unity, Budgie, Pantheon, Cinnamon, MATE, Xfce, KDE "
                                "Plasma, LXQt, LXDE, sway, compositors with the wlroots layer "
                                "shell and X11 sessions"));
        QVERIFY(!QFile::exists(SwaybgWallpaper::recordPath(session)));
    }

    void theRecordIsNeverReadOrWrittenThroughALink_data()
    {
        // What the link at the record's name points at, and what that holds.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("naming");
        QTest::newRow("a file of the user's") << QStringLiteral("victim") << false;
        QTest::newRow("no file yet") << QStringLiteral("missing") << false;
        QTest::newRow("a record of another swaybg") << QStringLiteral("elsewhere.pid") << true;
    }
    void theRecordIsNeverReadOrWrittenThroughALink()
    {
        QFETCH(QString, target);
        QFETCH(bool, naming);
        endSwaybgsHere();
        const QString record = SwaybgWallpaper::recordPath(m_compositor.session());
        const QString victim = m_pictures.filePath(target);
        QFile::remove(record);
        QFile::remove(victim);
        QProcess other;
        QByteArray kept = "the user's own\n";
        if (naming) {
            // A swaybg of the user's that no record of this program names, started in another
            // runtime folder.
            QProcessEnvironment environment = m_compositor.processEnvironment();
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"),
                               waylandSocket(m_compositor.session()));
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_pictures.path());
            other.setProcessEnvironment(environment);
            other.start(QStringLiteral("swaybg"), {QStringLiteral("-c"), QStringLiteral("000080")});
            QVERIFY(other.waitForStarted());
            const auto pid = static_cast<pid_t>(other.processId());
            QVERIFY(QTest::qWaitFor([&] {
                const std::optional<ProcessState> state = processState(pid);
                return state && state->name == "swaybg";
            }));
            kept = QByteArray::number(pid) + ' ' +
                   QByteArray::number(processState(pid)->startTime) + '\n';
        }
        if (target != QLatin1String("missing")) {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kept);
        }
        QVERIFY(QFile::link(victim, record));

        QCOMPARE(changeTo(picture(QStringLiteral("red.png"))), QString());
        QString seen = screenShows(allOver(Qt::red));
        QVERIFY2(seen.isEmpty(), qPrintable(seen));
        // The link was replaced by the record, and what it pointed at is as it was.
        QVERIFY(!QFileInfo(record).isSymLink());
        QVERIFY(QFileInfo(record).isFile());
        onlyTheRecordedSwaybgRuns();
        if (target == QLatin1String("missing")) {
            QVERIFY(!QFile::exists(victim));
        } else {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), kept);
        }
        if (naming) {
            QVERIFY(isRunning(static_cast<pid_t>(other.processId())));
            other.kill();
            other.waitForFinished();
        }
    }

    void aRuntimeFolderOthersCouldChangeKeepsNoRecord_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("writable by all")
            << QStringLiteral("0777") << "others may write in it (mode 0777)";
        QTest::newRow("shared, like /tmp")
            << QStringLiteral("1777") << "others may write in it (mode 1777)";
        QTest::newRow("writable by its group")
            << QStringLiteral("0770") << "others may write in it (mode 0770)";
        QTest::newRow("a link to a folder of the user's")
            << QStringLiteral("link") << "it is a symbolic link";
        QTest::newRow("another user's")
            << QStringLiteral("nobody's") << "it belongs to user 65534, not to this user (0)";
    }
    void aRuntimeFolderOthersCouldChangeKeepsNoRecord()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const QString runtime = base.filePath(QStringLiteral("runtime"));
        const QByteArray native = QFile::encodeName(runtime);
        if (kind == QLatin1String("link")) {
            const QString real = base.filePath(QStringLiteral("real"));
            QVERIFY(QDir().mkdir(real));
            QVERIFY(QFile::link(real, runtime));
        } else {
            QVERIFY(QDir().mkdir(runtime));
            if (kind == QLatin1String("nobody's")) {
                if (::getuid() != 0)
                    QSKIP("only root can make a folder of another user's");
                QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
                QCOMPARE(::chmod(native.constData(), 0755), 0);
            } else {
                QCOMPARE(::chmod(native.constData(), kind.toUInt(nullptr, 8)), 0);
            }
        }
        QHash<QString, QString> session = m_compositor.session();
        session.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandSocket(m_compositor.session()));
        session.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // Nothing else draws, so that the screen shows what this change drew.
        endSwaybgsHere();

        const QString why = apply(picture(QStringLiteral("green.png")), session);
        // The wallpaper is set all the same.
        const QString seen = screenShows(allOver(Qt::green));
        const QList<pid_t> unrecorded = swaybgsHere(runtime);
        endSwaybgsHere(runtime);
        QCOMPARE(why, QStringLiteral("The Wayland wallpaper is set, but the swaybg that shows it "
                                     "cannot be recorded in the runtime folder %1: %2. The next "
                                     "change will not end it")
                          .arg(runtime, problem));
        QVERIFY2(seen.isEmpty(), qPrintable(seen));
        QCOMPARE(unrecorded.size(), 1);
        QCOMPARE(QDir(runtime).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                         QDir::NoDotAndDotDot),
                 QStringList());
    }

    void aSwaybgThatEndsIsNotLeftAZombie()
    {
        QCOMPARE(changeTo(picture(QStringLiteral("red.png"))), QString());
        const pid_t shown = recorded().first;
        QVERIFY(isRunning(shown));
        // Ended by someone else, as a swaybg that fails later, or that the user ends, is.
        QCOMPARE(::kill(shown, SIGTERM), 0);
        QVERIFY(QTest::qWaitFor([&] { return !isRunning(shown); }));
        // Reaped by whoever adopted it: no process of this test's is left ended and unwaited for.
        QStringList zombies;
        const auto noZombieChild = [&] {
            zombies.clear();
            for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                bool number = false;
                const pid_t pid = entry.toInt(&number);
                const std::optional<ProcessState> state = number ? processState(pid) : std::nullopt;
                if (state && state->parent == ::getpid() && state->state == 'Z')
                    zombies << QStringLiteral("%1 (%2)").arg(pid).arg(
                        QString::fromLocal8Bit(state->name));
            }
            return zombies.isEmpty();
        };
        QVERIFY2(QTest::qWaitFor(noZombieChild, 2000), qPrintable(zombies.join(u' ')));
    }

    void swaybgGetsExactlyThePath_data() { addHostilePictureNames(); }
    void swaybgGetsExactlyThePath()
    {
        // Each name a picture of its own colour: the screen shows that swaybg read that file.
        QFETCH(QString, name);
        m_hue = (m_hue + 67) % 360;
        const QColor colour = QColor::fromHsv(m_hue, 255, 255);
        const QString path = savePicture(m_pictures.filePath(name), solid(colour));
        QCOMPARE(changeTo(path), QString());
        const QString seen = screenShows(allOver(colour));
        QVERIFY2(seen.isEmpty(), qPrintable(seen));
        // Nothing in the name ran as a command (swaybg runs in the root folder).
        QVERIFY(!QFile::exists(QStringLiteral("/pwned")));
        QVERIFY(!QFile::exists(QStringLiteral("/pwned2")));
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--apply-and-end") == 0)
        return applyAndEnd(argv[2]);
    QCoreApplication app(argc, argv);
    TestSwaybgWallpaper test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_swaybgwallpaper.moc"

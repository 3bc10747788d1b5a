/*
 * Tests CommandWallpaper, which sets the wallpaper by running pcmanfm-qt, pcmanfm or swaymsg, and
 * StretchedCopy, which writes screen-sized copies of a picture into a folder and removes the older
 * ones. Recording shell scripts first on PATH write the arguments they get, NUL-separated, to the
 * file named by PICTAVO_RECORD, which init() deletes before each test so that each test reads only
 * its own run. Processes started as "pcmanfm-qt --desktop" and "pcmanfm --desktop" run for the
 * whole case, because the programs are asked to change a wallpaper only while a desktop is drawn;
 * the one test that stops them starts them again. A real headless sway, started once on first use,
 * shows that sway's own parsing gives back the exact path.
 */
#include "FailureOf.h"
#include "FakeWallpaper.h"
#include "HostilePaths.h"
#include "TinyDisk.h"
#include "platform/Failure.h"
#include "platform/linux/wallpaper/command/CommandWallpaper.h"
#include "platform/linux/wallpaper/picture/StretchedCopy.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using Program = CommandWallpaper::Program;

namespace {
// A small picture of one colour, for tests that need only some readable picture file.
QImage solidPicture(const QColor& colour)
{
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}
} // namespace

// The desktops set through a program: recording stand-ins first on PATH show the exact
// argument list; a real headless sway shows that its own parsing gives back the very path.
class TestCommandWallpaper : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QString m_bin;    // the stand-ins
    QString m_record; // their argument lists, NUL-separated
    QTemporaryDir m_swayFolder;
    QProcess m_sway;
    // Empty until sway's IPC socket is found; with m_swayProblem it tells startSway whether a
    // start was already tried.
    QString m_swaySocket;
    QString m_swayProblem; // why no sway runs here, once tried
    // Stand-ins for "pcmanfm --desktop" and "pcmanfm-qt --desktop": the programs are asked
    // to change a wallpaper only while the desktop they draw runs.
    std::vector<std::unique_ptr<QProcess>> m_drawers;

    // Each script loops until it gets SIGTERM and is started with "--desktop"; they live in a
    // "drawers" folder of their own, apart from the recording scripts in m_bin.
    void startDrawers()
    {
        const QString folder = m_folder.filePath(QStringLiteral("drawers"));
        QVERIFY(QDir().mkpath(folder));
        for (const char* program : {"pcmanfm-qt", "pcmanfm"}) {
            const QString path = QDir(folder).filePath(QString::fromLatin1(program));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The trap ends the script with status 0 on SIGTERM, so terminate() in stopDrawers
            // ends it; the shell runs the trap only after the current sleep, so an end takes up to
            // 0.2 s.
            file.write("#!/bin/sh\ntrap 'exit 0' TERM\nwhile :; do sleep 0.2; done\n");
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            auto drawer = std::make_unique<QProcess>();
            drawer->start(path, {QStringLiteral("--desktop")});
            QVERIFY(drawer->waitForStarted());
            m_drawers.push_back(std::move(drawer));
        }
    }
    void stopDrawers()
    {
        for (const auto& drawer : m_drawers) {
            // terminate() sends SIGTERM; waitForFinished waits up to its default 30 seconds before
            // kill() is used.
            drawer->terminate();
            if (!drawer->waitForFinished())
                drawer->kill();
        }
        m_drawers.clear();
    }

    // A headless sway whose swaybg is a recorder: what sway makes of the path is what
    // the recorder gets after -i.
    bool startSway()
    {
        // Once a socket is found or a problem recorded, the earlier result comes back without a
        // new try, so sway starts at most once per run.
        if (!m_swaySocket.isEmpty() || !m_swayProblem.isEmpty())
            return m_swayProblem.isEmpty();
        // The reason is set first so that every early return leaves one; only a successful start
        // clears it.
        m_swayProblem = QStringLiteral("sway is not installed (Debian package sway)");
        const QString sway = QStandardPaths::findExecutable(QStringLiteral("sway"));
        if (sway.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("swaymsg")).isEmpty())
            return false;
        const QString folder = m_swayFolder.path();
        const QString runtime = QDir(folder).filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        // XDG_RUNTIME_DIR is given mode 0700, a folder of this user's alone.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString recorder = QDir(folder).filePath(QStringLiteral("swaybg"));
        QFile script(recorder);
        script.open(QIODevice::WriteOnly);
        // The arguments go to "<script>.part" first and are renamed to "<script>.record" only when
        // complete, so the waiting reader never sees half a list; $0 is the script's path, so both
        // files land beside it.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.part\"\n"
                     "mv \"$0.part\" \"$0.record\"\n"); // whole, or not there yet
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                              QFile::ExeOther | QFile::ReadOther);
        QFile config(QDir(folder).filePath(QStringLiteral("config")));
        config.open(QIODevice::WriteOnly);
        // swaybg_command makes sway run the recorder in place of swaybg for each background it
        // starts.
        config.write("set $mod Mod4\nswaybg_command " + recorder.toUtf8() + "\n");
        config.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // The headless backend, the pixman software renderer and no input devices let sway start
        // without a screen or a GPU; removing DISPLAY and WAYLAND_DISPLAY keeps it from joining a
        // display the tests may run under.
        environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("DISPLAY"));
        m_sway.setProcessEnvironment(environment);
        m_sway.setWorkingDirectory(folder);
        m_sway.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList swayArguments{sway, QStringLiteral("-c"), config.fileName()};
        // Running as root, the whole folder is handed to user 65534 and sway is started through
        // setpriv with that user and group and no extra groups.
        if (::getuid() == 0) {
            // sway refuses to run as root: it runs as nobody, in a folder of its own.
            QProcess::execute(QStringLiteral("chown"),
                              {QStringLiteral("-R"), QStringLiteral("65534:65534"), folder});
            m_sway.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=65534"),
                                                                QStringLiteral("--regid=65534"),
                                                                QStringLiteral("--clear-groups")} +
                                                        swayArguments);
        } else {
            // mid(1) drops the program path, since QProcess::start takes the program apart from
            // its arguments; the setpriv branch keeps the path because there it is setpriv's first
            // argument.
            m_sway.start(sway, swayArguments.mid(1));
        }
        // Polls up to 20 seconds for a "sway-ipc.*.sock" in the runtime folder; QDir::System is
        // needed because a socket is no regular file and would otherwise not be listed; the wait
        // also ends early if sway exits.
        const bool up = QTest::qWaitFor(
            [&] {
                const QStringList sockets =
                    QDir(runtime).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
                if (!sockets.isEmpty())
                    m_swaySocket = QDir(runtime).filePath(sockets.constFirst());
                return !m_swaySocket.isEmpty() || m_sway.state() == QProcess::NotRunning;
            },
            20000);
        // The last 300 bytes of sway's merged output go into the reason that the test skips with.
        if (!up || m_swaySocket.isEmpty()) {
            m_swayProblem = QStringLiteral("a headless sway does not start here: ") +
                            QString::fromLocal8Bit(m_sway.readAll().right(300));
            return false;
        }
        m_swayProblem.clear();
        return true;
    }

    // Writes body after a "#!/bin/sh" line as an owner-only executable in m_bin; a rewritten
    // script stays for later tests, and Qt Test runs slots in declaration order, so the recording
    // versions of pcmanfm and pcmanfm-qt hold only until aFailingProgramIsReportedWithWhatItSaid
    // and aHangingProgramIsStoppedWithWhatItStarted replace them.
    void writeStandIn(const QString& program, const QByteArray& body)
    {
        QFile file(QDir(m_bin).filePath(program));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // m_bin comes first on PATH so the recording scripts are found before any installed program;
    // the SWAYSOCK value has no sway behind it and is only recorded by the swaymsg script.
    QHash<QString, QString> session() const
    {
        return {{QStringLiteral("PATH"), m_bin + QStringLiteral(":/usr/bin:/bin")},
                {QStringLiteral("PICTAVO_RECORD"), m_record},
                {QStringLiteral("SWAYSOCK"), QStringLiteral("/run/user/0/sway-ipc.sock")}};
    }
    // Each argument ends in a NUL, so the split leaves an empty last piece that the loop skips:
    // "a\0b\0" gives "a", "b" and "", and the result is {"a", "b"}; a missing record gives one
    // line "(nothing recorded)", so a failing QCOMPARE shows that nothing ran.
    QStringList recorded() const
    {
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("(nothing recorded)")};
        const QList<QByteArray> parts = file.readAll().split('\0');
        QStringList arguments;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            arguments.append(QString::fromUtf8(parts[i]));
        return arguments;
    }
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_bin = m_folder.filePath(QStringLiteral("bin"));
        m_record = m_folder.filePath(QStringLiteral("record"));
        QVERIFY(QDir().mkpath(m_bin));
        // Records its arguments and the sway socket it was given.
        const QByteArray recorder =
            "for a in \"$@\" \"SWAYSOCK=$SWAYSOCK\"; do printf '%s\\0' \"$a\"; done "
            "> \"$PICTAVO_RECORD\"\n";
        // The same recorder serves all three programs.
        for (const char* program : {"pcmanfm-qt", "pcmanfm", "swaymsg"})
            writeStandIn(QString::fromLatin1(program), recorder);
        startDrawers();
    }
    void cleanupTestCase()
    {
        stopDrawers();
        if (m_sway.state() != QProcess::NotRunning) {
            m_sway.terminate();
            if (!m_sway.waitForFinished())
                m_sway.kill();
        }
    }
    // With the record removed before each test, a missing file means no program ran, which
    // aDesktopNobodyDrawsIsReported relies on.
    void init() { QFile::remove(m_record); }

    // The rows, in one column "name", come from addHostilePictureNames().
    void realSwayGetsExactlyThePath_data() { addHostilePictureNames(); }
    void realSwayGetsExactlyThePath()
    {
        QFETCH(QString, name);
        // For Swaymsg, setPicture refuses a name with a line break, as
        // theProgramGetsExactlyThePath checks, so there is nothing to send to sway.
        if (name.contains(u'\n'))
            QSKIP("sway cannot be given a path with a line break (refused, see above)");
        if (!startSway())
            QSKIP(qPrintable(m_swayProblem));
        // In sway's own folder, so that the sway run as nobody can reach it.
        const QString picture = makePicture(m_swayFolder.path(), name);
        // As root, sway runs as user 65534, so the picture is given to that user for sway to read.
        if (::getuid() == 0)
            QVERIFY(::chown(QFile::encodeName(picture).constData(), 65534, 65534) == 0);
        const QString record = m_swayFolder.filePath(QStringLiteral("swaybg.record"));
        QFile::remove(record);

        // The real socket and a PATH without m_bin, so the installed swaymsg is run and not the
        // recording script.
        QHash<QString, QString> session{{QStringLiteral("SWAYSOCK"), m_swaySocket},
                                        {QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")}};
        CommandWallpaper wallpaper(Program::Swaymsg, session);
        wallpaper.setStyle(Wallpaper::StyleStretch);
        wallpaper.setPicture(picture);
        wallpaper.apply();

        QStringList arguments;
        // qWaitFor polls for its default 5 seconds; since the record appears only whole, finding
        // "-m" in it means the list is complete.
        QVERIFY2(QTest::qWaitFor([&] {
                     QFile file(record);
                     if (!file.open(QIODevice::ReadOnly))
                         return false;
                     const QList<QByteArray> parts = file.readAll().split('\0');
                     arguments.clear();
                     for (qsizetype i = 0; i + 1 < parts.size(); ++i)
                         arguments.append(QString::fromUtf8(parts[i]));
                     return arguments.contains(QStringLiteral("-m"));
                 }),
                 "sway started no background");
        const qsizetype image = arguments.indexOf(QStringLiteral("-i"));
        QVERIFY2(image >= 0 && image + 1 < arguments.size(), qPrintable(arguments.join(u' ')));
        QCOMPARE(arguments[image + 1], picture);
        // StyleStretch reaches swaybg as the mode "stretch" after -m.
        QCOMPARE(arguments[arguments.indexOf(QStringLiteral("-m")) + 1], QStringLiteral("stretch"));
        // Nothing in the path ran as a command.
        QVERIFY(!QFile::exists(m_swayFolder.filePath(QStringLiteral("pwned"))));
        QVERIFY(!QFile::exists(m_swayFolder.filePath(QStringLiteral("pwned2"))));
    }

    void theProgramGetsExactlyThePath_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<QString>("name");
        // One row for every program and every name, titled "<program>: <row>".
        for (const Program program : {Program::PcmanfmQt, Program::Pcmanfm, Program::Swaymsg})
            for (const auto& [row, name] : hostilePictureNames())
                QTest::addRow("%s: %s", qPrintable(CommandWallpaper::programName(program)), row)
                    << program << name;
    }
    void theProgramGetsExactlyThePath()
    {
        QFETCH(Program, program);
        QFETCH(QString, name);
        const QString picture = makePicture(m_folder.path(), name);
        CommandWallpaper wallpaper(program, session());
        wallpaper.setStyle(Wallpaper::StyleStretch);
        // For Swaymsg a line break in the name must make setPicture throw a Failure that mentions
        // it, before anything is run.
        if (program == Program::Swaymsg && name.contains(u'\n')) {
            // sway's IPC turns line breaks into command separators: refused, not mangled.
            try {
                wallpaper.setPicture(picture);
                QFAIL("setPicture() did not fail");
            } catch (const Failure& failure) {
                QVERIFY2(failure.description().contains(QStringLiteral("line break")),
                         qPrintable(failure.description()));
            }
            return;
        }
        wallpaper.setPicture(picture);
        wallpaper.apply();
        const QString socket = QStringLiteral("SWAYSOCK=/run/user/0/sway-ipc.sock");
        // swaymsg gets "output * bg <path> stretch" as separate arguments with the path passed
        // through swayQuoted, since sway parses the command again; pcmanfm and pcmanfm-qt get the
        // raw path inside "--set-wallpaper=" with "--wallpaper-mode=stretch"; every list ends with
        // the SWAYSOCK entry the script adds.
        if (program == Program::Swaymsg)
            QCOMPARE(recorded(),
                     (QStringList{QStringLiteral("output"), QStringLiteral("*"),
                                  QStringLiteral("bg"), CommandWallpaper::swayQuoted(picture),
                                  QStringLiteral("stretch"), socket}));
        else
            QCOMPARE(recorded(), (QStringList{QStringLiteral("--set-wallpaper=") + picture,
                                              QStringLiteral("--wallpaper-mode=stretch"), socket}));
    }

    void aMissingProgramIsNamed()
    {
        const QString empty = m_folder.filePath(QStringLiteral("empty"));
        QVERIFY(QDir().mkpath(empty));
        // A PATH holding only an empty folder means pcmanfm-qt cannot be found, and applyFailure
        // returns the message of the Failure that apply() ends with.
        CommandWallpaper wallpaper(Program::PcmanfmQt, {{QStringLiteral("PATH"), empty}});
        wallpaper.setPicture(makePicture(m_folder.path(), QStringLiteral("missing.jpg")));
        QCOMPARE(applyFailure(wallpaper),
                 QStringLiteral("Cannot set the LXQt wallpaper: the program pcmanfm-qt is not "
                                "installed (not found on PATH)"));
    }

    // Without an X display to draw on instead, a desktop nobody draws is reported, and the
    // program, which would wait for it or end without a word, is not run.
    void aDesktopNobodyDrawsIsReported_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<QString>("message");
        QTest::newRow("LXQt") << Program::PcmanfmQt
                              << "Cannot set the LXQt wallpaper: pcmanfm-qt does not draw the "
                                 "desktop (\"pcmanfm-qt --desktop\" is not running)";
        QTest::newRow("LXDE") << Program::Pcmanfm
                              << "Cannot set the LXDE wallpaper: pcmanfm does not draw the "
                                 "desktop (\"pcmanfm --desktop\" is not running)";
    }
    void aDesktopNobodyDrawsIsReported()
    {
        QFETCH(Program, program);
        QFETCH(QString, message);
        // The drawers start again before the QCOMPARE, so a failing comparison still leaves them
        // running for later tests; an absent record then proves the program was never run.
        stopDrawers();
        CommandWallpaper wallpaper(program, session());
        wallpaper.setPicture(makePicture(m_folder.path(), QStringLiteral("nobody.jpg")));
        const QString failure = applyFailure(wallpaper);
        startDrawers();
        QCOMPARE(failure, message);
        QVERIFY(!QFile::exists(m_record));
    }

    void aFailingProgramIsReportedWithWhatItSaid()
    {
        // The script writes to stderr and exits with 3; both the code and the text must appear in
        // the message.
        writeStandIn(QStringLiteral("pcmanfm"),
                     "echo 'no desktop manager is running' >&2\nexit 3\n");
        CommandWallpaper wallpaper(Program::Pcmanfm, session());
        wallpaper.setPicture(makePicture(m_folder.path(), QStringLiteral("failing.jpg")));
        QCOMPARE(applyFailure(wallpaper),
                 QStringLiteral("Cannot set the LXDE wallpaper: pcmanfm failed (exit code 3): no "
                                "desktop manager is running"));
    }

    void aHangingProgramIsStoppedWithWhatItStarted()
    {
        // The script starts a background sleep and records its pid, then its own pid ($$), then
        // execs a sleep, so the recorded shell pid becomes a sleep too; the failure must come
        // after 5 seconds and both processes must end.
        writeStandIn(QStringLiteral("pcmanfm-qt"),
                     "sleep 600 & echo $! > \"$PICTAVO_RECORD\"\necho $$ >> \"$PICTAVO_RECORD\"\n"
                     "exec sleep 600\n");
        CommandWallpaper wallpaper(Program::PcmanfmQt, session());
        wallpaper.setPicture(makePicture(m_folder.path(), QStringLiteral("hanging.jpg")));
        QCOMPARE(applyFailure(wallpaper),
                 QStringLiteral("Cannot set the LXQt wallpaper: pcmanfm-qt did not finish within "
                                "5 seconds and was stopped"));
        QFile record(m_record);
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QList<QByteArray> started = record.readAll().trimmed().split('\n');
        QCOMPARE(started.size(), 2);
        for (const QByteArray& pid : started) {
            // Gone, or a zombie waiting for whoever adopted it.
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
            QVERIFY2(QTest::qWaitFor([&] {
                         if (!stat.open(QIODevice::ReadOnly))
                             return true;
                         const QByteArray text = stat.readAll();
                         stat.close();
                         return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
                     }),
                     pid.constData());
        }
    }

    // The copy handed to pcmanfm-qt: the picture stretched to the screen, a new name each time,
    // the older copies removed once the new one is shown; other files in the folder stay.
    void aStretchedCopyIsTheScreenSizedPictureUnderANewName()
    {
        // 800x400 with the left 200 columns red, a quarter of the width; stretched to 1280x800 the
        // width scales by 1.6, so red ends at x=320, x=300 is red and x=340 is blue.
        QImage picture(800, 400, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QPainter(&picture).fillRect(0, 0, 200, 400, Qt::red);
        const QString source = m_folder.filePath(QStringLiteral("quarter.png"));
        QVERIFY(picture.save(source));
        const QString folder = m_folder.filePath(QStringLiteral("copies"));
        const StretchedCopy copies(folder, QStringLiteral("lxqt-"));

        const QString first = copies.write(source, QSize(1280, 800));
        const QImage copy(first);
        QCOMPARE(copy.size(), QSize(1280, 800));
        QCOMPARE(copy.pixelColor(300, 600), QColor(Qt::red));
        QCOMPARE(copy.pixelColor(340, 600), QColor(Qt::blue));
        QCOMPARE(copy.pixelColor(1279, 0), QColor(Qt::blue));

        // mine.png does not have the copy's name and must survive keepOnly.
        QVERIFY(
            QFile(QDir(folder).filePath(QStringLiteral("mine.png"))).open(QIODevice::WriteOnly));
        // A second write gets a new name, and the first copy stays until keepOnly removes it.
        const QString second = copies.write(source, QSize(1280, 800));
        QVERIFY(second != first);
        QVERIFY(QFile::exists(first));
        copies.keepOnly(second);
        // entryList sorts by name, so the copy, beginning "lxqt-", comes before "mine.png".
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{QFileInfo(second).fileName(), QStringLiteral("mine.png")}));
    }

    // Links at the names the next copies would get, pointing out of the folder at nothing yet:
    // each is passed over, and nothing is written where it points.
    void aCopyIsNeverWrittenThroughALink()
    {
        const QString source = m_folder.filePath(QStringLiteral("linked.png"));
        QVERIFY(solidPicture(Qt::green).save(source));
        const QString folder = m_folder.filePath(QStringLiteral("linked-copies"));
        const QString outside = m_folder.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The names of the next seconds, whatever the clock says when the copy is named.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (qint64 number = now; number < now + 5000; ++number) {
            const QString name = QStringLiteral("lxqt-%1.png").arg(number);
            QVERIFY(QFile::link(QDir(outside).filePath(name), QDir(folder).filePath(name)));
        }
        const StretchedCopy copies(folder, QStringLiteral("lxqt-"));
        const QString copy = copies.write(source, QSize(64, 48));
        // outside stays empty, so nothing was written through a link.
        QCOMPARE(QDir(outside).entryList(QDir::Files | QDir::Hidden), QStringList());
        const QFileInfo written(copy);
        QCOMPARE(written.absolutePath(), folder);
        QVERIFY(!written.isSymLink());
        QVERIFY(written.isFile());
        QCOMPARE(QImage(copy).size(), QSize(64, 48));
        // The links are not the program's copies: they stay.
        copies.keepOnly(copy);
        // 5000 links and the one copy make 5001; QDir::System is needed to list links whose target
        // is missing.
        QCOMPARE(QDir(folder).entryList(QDir::System | QDir::Files | QDir::Hidden).size(), 5001);
    }

    // Only the copies it made go: regular files named lxqt-, digits and .png.
    void onlyItsOwnCopiesAreRemoved()
    {
        const QString folder = m_folder.filePath(QStringLiteral("mixed-copies"));
        QVERIFY(QDir().mkpath(folder));
        const QDir there(folder);
        const QString outside = m_folder.filePath(QStringLiteral("kept-outside.png"));
        // Of these, only lxqt-13.png is a regular file named "lxqt-", digits and ".png", so it is
        // the only one keepOnly removes; "holiday" has no digits and ".bak" changes the ending.
        for (const QString& path : {there.filePath(QStringLiteral("lxqt-holiday.png")),
                                    there.filePath(QStringLiteral("lxqt-12.png.bak")),
                                    there.filePath(QStringLiteral("lxqt-13.png")), outside})
            QVERIFY(solidPicture(Qt::red).save(path, "PNG"));
        // A link and a folder bearing copy names, lxqt-14.png and lxqt-15.png, must stay, and so
        // must the file the link points at.
        QVERIFY(QFile::link(outside, there.filePath(QStringLiteral("lxqt-14.png"))));
        QVERIFY(there.mkdir(QStringLiteral("lxqt-15.png")));

        const StretchedCopy copies(folder, QStringLiteral("lxqt-"));
        const QString source = m_folder.filePath(QStringLiteral("own.png"));
        QVERIFY(solidPicture(Qt::blue).save(source));
        const QString copy = copies.write(source, QSize(64, 48));
        copies.keepOnly(copy);
        QStringList left{QStringLiteral("lxqt-12.png.bak"), QFileInfo(copy).fileName(),
                         QStringLiteral("lxqt-14.png"), QStringLiteral("lxqt-15.png"),
                         QStringLiteral("lxqt-holiday.png")};
        // Sorted to match the name order entryList returns.
        left.sort();
        QCOMPARE(there.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), left);
        QVERIFY(QFile::exists(outside));
    }

    // A folder someone else could put a link or a file in: nothing is written there, nothing
    // removed, and the failure says why.
    void aFolderOthersCouldChangeIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("a link to another folder")
            << QStringLiteral("link") << QStringLiteral("it is a symbolic link");
        QTest::newRow("writable by all")
            << QStringLiteral("0777") << QStringLiteral("others may write in it (mode 0777)");
        QTest::newRow("writable by its group")
            << QStringLiteral("0775") << QStringLiteral("others may write in it (mode 0775)");
        QTest::newRow("another user's")
            << QStringLiteral("nobody's")
            << QStringLiteral("it belongs to user 65534, not to this user (0)");
    }
    void aFolderOthersCouldChangeIsLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir base;
        QVERIFY(base.isValid());
        // The user's own pictures, in the folder or in the one the link points at.
        const QString pictures = base.filePath(QStringLiteral("pictures"));
        // For "link" the folder is a link named wallpaper that points at pictures; for every other
        // kind the folder is pictures itself.
        const QString folder =
            kind == QLatin1String("link") ? base.filePath(QStringLiteral("wallpaper")) : pictures;
        QVERIFY(QDir().mkpath(pictures));
        // lxqt-1700000000000.png has a copy's name, so keepOnly would remove it in an accepted
        // folder; its surviving shows that keepOnly leaves a refused folder alone.
        QStringList own{QStringLiteral("lxqt-1700000000000.png"),
                        QStringLiteral("lxqt-holiday.png")};
        for (const QString& name : own)
            QVERIFY(solidPicture(Qt::red).save(QDir(pictures).filePath(name), "PNG"));
        const QByteArray native = QFile::encodeName(pictures);
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(pictures, folder));
        } else if (kind == QLatin1String("nobody's")) {
            if (::getuid() != 0)
                QSKIP("only root can make a folder of another user's");
            QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
        } else {
            // The kind is read as an octal mode, so "0775" gives 0775.
            QCOMPARE(::chmod(native.constData(), kind.toUInt(nullptr, 8)), 0);
        }
        const QString source = m_folder.filePath(QStringLiteral("refused.png"));
        QVERIFY(solidPicture(Qt::blue).save(source));

        const StretchedCopy copies(folder, QStringLiteral("lxqt-"));
        QCOMPARE(failureOf([&] { copies.write(source, QSize(64, 48)); }),
                 QStringLiteral("Cannot keep the wallpaper in the folder \"%1\": %2; it must be "
                                "a folder of this user's alone")
                     .arg(folder, problem));
        // keepOnly on a refused folder must remove nothing, even though one of the files there has
        // a copy's name.
        copies.keepOnly(QDir(folder).filePath(QStringLiteral("lxqt-1.png")));
        QCOMPARE(QDir(pictures).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 own);
    }

    // A copy that finds no room says the disk is full, and leaves nothing behind.
    void aCopyOnAFullDiskSaysSo()
    {
        // tinyDisk() gives an empty path when no small file system is mounted.
        if (tinyDisk().isEmpty())
            QSKIP("A disk to fill up takes root, to mount a file system of the test's own");
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QString source = m_folder.filePath(QStringLiteral("green.png"));
        QVERIFY(picture.save(source));
        const QString folder = tinyDisk() + QStringLiteral("/copies");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(fillUp(tinyDisk() + QStringLiteral("/filler")));
        // The guard removes the filler on every way out of the test, a failed check included.
        const auto emptied =
            qScopeGuard([] { QFile::remove(tinyDisk() + QStringLiteral("/filler")); });

        const StretchedCopy copies(folder, QStringLiteral("lxqt-"));
        const QString failure = failureOf([&] { copies.write(source, QSize(1280, 800)); });
        QVERIFY2(failure.contains(QStringLiteral("the disk is full")), qPrintable(failure));
        QVERIFY2(failure.contains(folder), qPrintable(failure));
        // Hidden files are listed too, so no leftover of the failed copy is missed.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void aPictureThatCannotBeCopiedLeavesNothingBehind()
    {
        // The folder is not made beforehand; write() makes it when needed.
        const QString folder = m_folder.filePath(QStringLiteral("failed-copies"));
        const StretchedCopy copies(folder, QStringLiteral("lxqt-"));
        const QString damaged = m_folder.filePath(QStringLiteral("damaged.png"));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file's contents are no readable picture.
        file.write("\x89PNG\r\n\x1a\n not a picture");
        file.close();
        const QString failure = failureOf([&] { copies.write(damaged, QSize(1280, 800)); });
        QVERIFY2(failure.contains(damaged), qPrintable(failure));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());

        // A folder that can't be made: a file stands in its place.
        QFile blocker(folder);
        // A regular file can be made at the folder's path only if the failed write left no folder
        // there.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QString source = m_folder.filePath(QStringLiteral("small.png"));
        QVERIFY(picture.save(source));
        // With a file at its path the folder cannot be made, and the failure names the folder.
        QCOMPARE(failureOf([&] { copies.write(source, QSize(1280, 800)); }),
                 QStringLiteral("Cannot make the folder \"%1\" for the wallpaper").arg(folder));
    }
};

PICTAVO_TEST_WITH_TINY_DISK(TestCommandWallpaper)
#include "tst_commandwallpaper.moc"

/*
 * Drives PlasmaWallpaper against PlasmaShellStandIn, which is exported under the plasmashell
 * service name on a private session bus, and checks both the D-Bus exchange and the script it
 * carries. The shell object runs on its own thread. It records each script passed to
 * evaluateScript and answers as the test told it, and answer() and scripts() reach that shared
 * state under a mutex. runInNode then runs the recorded or built scripts in a small Node harness
 * that imitates desktops with given wallpaper plugins and reports what each one wrote. init claims
 * the service name before each test and cleanup releases it, so a test can release it early to
 * meet an absent shell.
 */
#include "FakeWallpaper.h"
#include "HostilePaths.h"
#include "PrivateBus.h"
#include "platform/Failure.h"
#include "platform/linux/wallpaper/plasma/PlasmaWallpaper.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

// plasmashell's scripting entry point, as a stand-in that records each script it is handed
// and answers as told: done, refused with a message, or not at all.
class PlasmaShellStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

public:
    enum class Answer { Done, Refuse, Never };
    // Takes effect for every later call until changed, and init sets it back to Done before each
    // test. The refusal text is used only with Refuse.
    void answer(Answer how, const QString& refusal = QString())
    {
        QMutexLocker lock(&m_mutex);
        m_answer = how;
        m_refusal = refusal;
    }
    // Returns a copy, so a caller can compare sizes before and after a call without holding the
    // lock.
    QStringList scripts() const
    {
        QMutexLocker lock(&m_mutex);
        return m_scripts;
    }

public Q_SLOTS:
    // Called through D-Bus on the service thread. Under Refuse the caller gets the error name and
    // the stored message. Under Never the call is marked for a delayed reply, so the caller waits
    // until D-Bus ends it with NoReply. The empty string returned becomes the reply only under
    // Done.
    Q_SCRIPTABLE QString evaluateScript(const QString& script)
    {
        QMutexLocker lock(&m_mutex);
        // Recorded before answering, so refused and unanswered scripts are counted too.
        m_scripts.append(script);
        if (m_answer == Answer::Refuse)
            sendErrorReply(QStringLiteral("org.kde.plasmashell.Error"), m_refusal);
        else if (m_answer == Answer::Never)
            setDelayedReply(true); // and the reply never comes
        return QString();
    }

private:
    // Guards the three fields below, which both the service thread and the test thread touch.
    mutable QMutex m_mutex;
    Answer m_answer = Answer::Done;
    QString m_refusal;
    QStringList m_scripts;
};

// KDE Plasma against a stand-in plasmashell on a private session bus; the scripts it gets run
// in Node against stand-in desktops, which show what they would write.
class TestPlasmaWallpaper : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pictures;
    QThread m_serviceThread;
    PlasmaShellStandIn* m_shell = nullptr; // lives in m_serviceThread, which answers for it
    // Name of a second session bus connection, opened in initTestCase, that owns the plasmashell
    // service name and exports m_shell.
    const QString m_connection = QStringLiteral("plasmashell stand-in");

    // Looked up by name each time, so it is usable only between initTestCase and cleanupTestCase.
    QDBusConnection shellBus() const { return QDBusConnection(m_connection); }

    // Runs `script` with desktops showing the given plugins; gives what each wrote, the
    // plugin it ends with, and Image as a path by Node's own file URL decoding. What the script
    // throws comes back as {"thrown": message}.
    static QJsonValue runInNode(const QString& script, const QString& folder,
                                const QStringList& plugins)
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        // Without node, or when the script file cannot be written, an undefined value comes back;
        // toArray() of it is empty, so the callers' size checks fail.
        if (node.isEmpty())
            return {};
        // The script is written to script.js in folder, overwritten on each call, and the harness
        // reads it back from its first argument.
        QFile file(QDir(folder).filePath(QStringLiteral("script.js")));
        if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
            return {};
        file.close();
        // With node -e, process.argv[1] is the script file and argv[2] is the plugin list as JSON.
        // Each imitated desktop stores a writeConfig value under its currentConfigGroup as JSON
        // followed by the key. The script body runs as a function given desktops, and an error it
        // throws exits 0 with only its message.
        const QString harness = QStringLiteral(R"(
const fs = require('fs');
const url = require('url');
const made = JSON.parse(process.argv[2]).map(plugin => ({
    wallpaperPlugin: plugin, currentConfigGroup: [], written: {},
    writeConfig(key, value) { this.written[JSON.stringify(this.currentConfigGroup) + key] = value; },
}));
const desktops = () => made;
try {
    new Function('desktops', fs.readFileSync(process.argv[1], 'utf8'))(desktops);
} catch (error) {
    process.stdout.write(JSON.stringify({ thrown: error.message }));
    process.exit(0);
}
process.stdout.write(JSON.stringify(made.map(d => {
    const image = d.written['["Wallpaper","org.kde.image","General"]Image'];
    return { plugin: d.wallpaperPlugin, written: d.written,
             path: image === undefined ? null : url.fileURLToPath(image) };
})));
)");
        QProcess run;
        // Compact JSON keeps the list a single argument, and an empty plugin name stays an empty
        // string in it.
        const QByteArray pluginList =
            QJsonDocument(QJsonArray::fromStringList(plugins)).toJson(QJsonDocument::Compact);
        run.start(node,
                  {QStringLiteral("-e"), harness, file.fileName(), QString::fromUtf8(pluginList)});
        // waitForFinished uses its default timeout. A timeout or failing exit is only warned
        // about, and whatever stdout holds is still parsed.
        if (!run.waitForFinished() || run.exitCode() != 0)
            qWarning("node: %s", run.readAllStandardError().constData());
        const QJsonDocument result = QJsonDocument::fromJson(run.readAllStandardOutput());
        // An array is the per-desktop report and an object is the thrown message. Output that is
        // not JSON gives an empty object.
        return result.isArray() ? QJsonValue(result.array()) : QJsonValue(result.object());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pictures.isValid());
        // QSKIP in initTestCase skips every test function of the class.
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            QSKIP("Node is not installed: it runs the Plasma scripts here");
        m_shell = new PlasmaShellStandIn;
        // Moved before registration so its slot runs on the service thread's event loop, not the
        // test thread's.
        m_shell->moveToThread(&m_serviceThread);
        // deleteLater on finished deletes the object in its own thread once cleanupTestCase stops
        // that thread.
        connect(&m_serviceThread, &QThread::finished, m_shell, &QObject::deleteLater);
        m_serviceThread.start();
        // Opened under the name m_connection, which shellBus() later looks up.
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connection);
        // ExportScriptableSlots exports only Q_SCRIPTABLE slots, so evaluateScript alone is
        // callable.
        QVERIFY(bus.registerObject(QStringLiteral("/PlasmaShell"), m_shell,
                                   QDBusConnection::ExportScriptableSlots));
    }
    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(m_connection);
        m_serviceThread.quit();
        m_serviceThread.wait();
    }
    void init()
    {
        // Each test starts with a shell that answers Done, whatever the previous test set.
        m_shell->answer(PlasmaShellStandIn::Answer::Done);
        // Claimed anew for each test because cleanup releases the name.
        QVERIFY(shellBus().registerService(QStringLiteral("org.kde.plasmashell")));
    }
    void cleanup() { shellBus().unregisterService(QStringLiteral("org.kde.plasmashell")); }

    void everyPictureDesktopGetsThePictureStretched_data() { addHostilePictureNames(); }
    void everyPictureDesktopGetsThePictureStretched()
    {
        QFETCH(QString, name);
        const QString picture = makePicture(m_pictures.path(), name);
        // m_shell lives for the whole class, so scripts from earlier rows remain, and the count is
        // taken before apply.
        const qsizetype before = m_shell->scripts().size();
        PlasmaWallpaper wallpaper;
        // Stretch is expected to appear below as FillMode 0.
        wallpaper.setStyle(Wallpaper::StyleStretch);
        wallpaper.setPicture(picture);
        wallpaper.apply();

        const QStringList scripts = m_shell->scripts();
        // Each apply must hand the shell exactly one script.
        QCOMPARE(scripts.size(), before + 1);
        // Two picture desktops with a colour desktop between them check that the script passes
        // over a desktop without stopping.
        const QJsonArray desktops =
            runInNode(scripts.constLast(), m_pictures.path(),
                      {QStringLiteral("org.kde.image"), QStringLiteral("org.kde.color"),
                       QStringLiteral("org.kde.image")})
                .toArray();
        QCOMPARE(desktops.size(), 3);
        // Indexes 0 and 2 are the org.kde.image desktops.
        for (const int image : {0, 2}) {
            const QJsonObject desktop = desktops[image].toObject();
            // path is the written Image URL decoded by Node, so each picture name must come back
            // as exactly the same file path.
            QCOMPARE(desktop[QStringLiteral("path")].toString(), picture);
            const QJsonObject written = desktop[QStringLiteral("written")].toObject();
            // Exactly two keys, Image and FillMode, are written.
            QCOMPARE(written.size(), 2);
            QCOMPARE(written[QStringLiteral(R"(["Wallpaper","org.kde.image","General"]FillMode)")],
                     QJsonValue(0));
        }
        // A desktop showing something else than a picture keeps it.
        QCOMPARE(desktops[1].toObject()[QStringLiteral("written")].toObject().size(), 0);
    }

    // A slideshow gives way to the picture; a desktop on no picture plugin at all is a
    // failure, not a silent success, and so is a shell with no desktop yet.
    void slideshowsTakeThePictureAndNoDesktopChangedIsAFailure_data()
    {
        QTest::addColumn<QStringList>("plugins");
        QTest::addColumn<QStringList>("after"); // each desktop's plugin once the script ran
        QTest::addColumn<QString>("thrown");
        const QString image = QStringLiteral("org.kde.image");
        const QString slideshow = QStringLiteral("org.kde.slideshow");
        const QString colour = QStringLiteral("org.kde.color");
        // A lone slideshow desktop ends on org.kde.image.
        QTest::newRow("a slideshow") << QStringList{slideshow} << QStringList{image} << QString();
        QTest::newRow("a slideshow beside a colour")
            << QStringList{colour, slideshow} << QStringList{colour, image} << QString();
        // Thrown rows leave after empty, and the message counts the desktops, here 2.
        QTest::newRow("colours only") << QStringList{colour, colour} << QStringList()
                                      << "none of the 2 desktops shows a picture or a slideshow";
        // An empty plugin name counts as neither picture nor slideshow.
        QTest::newRow("a desktop without a plugin")
            << QStringList{QString()} << QStringList()
            << "none of the 1 desktops shows a picture or a slideshow";
        // No desktops at all gives its own message rather than a count of zero.
        QTest::newRow("no desktop loaded yet")
            << QStringList() << QStringList() << "plasmashell has not loaded its desktops yet";
    }
    void slideshowsTakeThePictureAndNoDesktopChangedIsAFailure()
    {
        QFETCH(QStringList, plugins);
        QFETCH(QStringList, after);
        QFETCH(QString, thrown);
        // PlasmaWallpaper::script is called directly, without D-Bus, so these rows need no shell.
        const QString picture = makePicture(m_pictures.path(), QStringLiteral("slides.jpg"));
        const QJsonValue result =
            runInNode(PlasmaWallpaper::script(picture), m_pictures.path(), plugins);
        // A thrown row checks only the message, because result is then an object, not an array.
        if (!thrown.isEmpty()) {
            QCOMPARE(result.toObject()[QStringLiteral("thrown")].toString(), thrown);
            return;
        }
        const QJsonArray desktops = result.toArray();
        QCOMPARE(desktops.size(), after.size());
        for (qsizetype i = 0; i < after.size(); ++i) {
            const QJsonObject desktop = desktops[i].toObject();
            QCOMPARE(desktop[QStringLiteral("plugin")].toString(), after[i]);
            // Only desktops that end on org.kde.image are checked for the picture path.
            if (after[i] == QLatin1String("org.kde.image"))
                QCOMPARE(desktop[QStringLiteral("path")].toString(), picture);
        }
    }

    // A refusal is reported as the shell words it, except an error the script itself threw,
    // whose message alone says why.
    void theShellsRefusalIsReported_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("reported");
        // The prefix a refusal reported whole carries: the service name, then the D-Bus error name
        // that evaluateScript sends.
        const QString answered = QStringLiteral("org.kde.plasmashell answered "
                                                "org.kde.plasmashell.Error: ");
        QTest::newRow("widgets locked") << QStringLiteral("Widgets are locked")
                                        << answered + QStringLiteral("Widgets are locked");
        // A TypeError is reported whole after the prefix.
        const QString typeError =
            QStringLiteral("Error: TypeError: desktops is not a function at line 2");
        QTest::newRow("script error") << typeError << answered + typeError;
        // An Error the script threw arrives as "Error: Error: message at line N", here followed by
        // a backtrace, and only the message is reported.
        QTest::newRow("thrown by the script, with plasmashell's backtrace")
            << QStringLiteral("Error: Error: plasmashell has not loaded its desktops yet at "
                              "line 4\nBacktrace:\n%entry@:4")
            << QStringLiteral("plasmashell has not loaded its desktops yet");
        QTest::newRow("thrown by the script, without a backtrace")
            << QStringLiteral(
                   "Error: Error: none of the 2 desktops shows a picture or a slideshow at line 18")
            << QStringLiteral("none of the 2 desktops shows a picture or a slideshow");
    }
    void theShellsRefusalIsReported()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, reported);
        // Every call from here on is refused with this row's text.
        m_shell->answer(PlasmaShellStandIn::Answer::Refuse, refusal);
        PlasmaWallpaper wallpaper;
        wallpaper.setPicture(makePicture(m_pictures.path(), QStringLiteral("refused.jpg")));
        // Every report is expected after the same leading sentence.
        QCOMPARE(applyFailure(wallpaper),
                 QStringLiteral("Cannot set the KDE Plasma wallpaper: ") + reported);
    }

    void withoutPlasmashellTheFailureNamesIt()
    {
        // Releases the service name now, so apply finds nobody to call and D-Bus answers
        // ServiceUnknown.
        cleanup();
        PlasmaWallpaper wallpaper;
        wallpaper.setPicture(makePicture(m_pictures.path(), QStringLiteral("nobody.jpg")));
        const QString why = applyFailure(wallpaper);
        // Only the start is compared, because the text after the error name comes from D-Bus.
        QVERIFY2(why.startsWith(QStringLiteral("Cannot set the KDE Plasma wallpaper: "
                                               "org.kde.plasmashell answered "
                                               "org.freedesktop.DBus.Error.ServiceUnknown")),
                 qPrintable(why));
    }

    void aShellThatNeverAnswersIsGivenUpOn()
    {
        // The reply is withheld, so only a D-Bus timeout ends the call.
        m_shell->answer(PlasmaShellStandIn::Answer::Never);
        PlasmaWallpaper wallpaper;
        wallpaper.setPicture(makePicture(m_pictures.path(), QStringLiteral("silent.jpg")));
        const QString why = applyFailure(wallpaper);
        QVERIFY2(why.startsWith(QStringLiteral("Cannot set the KDE Plasma wallpaper: "
                                               "org.kde.plasmashell answered "
                                               "org.freedesktop.DBus.Error.NoReply")),
                 qPrintable(why));
    }
};

int main(int argc, char** argv)
{
    // A non-negative result is an exit code to return at once; a negative one lets the tests run
    // in this process.
    if (const int exitCode = rerunOnPrivateBus(argc, argv); exitCode >= 0)
        return exitCode;
    QCoreApplication application(argc, argv);
    TestPlasmaWallpaper test;
    // Records this source's path, which QFINDTESTDATA uses.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_plasmawallpaper.moc"

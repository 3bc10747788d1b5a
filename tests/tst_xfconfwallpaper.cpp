/*
 * Tests XfconfWallpaper against a real xfconfd by reading what it wrote back through xfconf-query.
 * main first calls rerunOnPrivateBus and returns its exit code when that is non-negative.
 * initTestCase starts the daemon with its config folder in a temporary directory and waits for its
 * bus name. init then wipes every /backdrop property, so each test starts with no backdrops. The
 * tests set a picture and the stretch style, compare each backdrop's last-image and image-style,
 * and check that no unexpected properties appeared. The last test uses a bus without xfconfd and
 * checks the text of the Failure thrown.
 */
#include "HostilePaths.h"
#include "PrivateBus.h"
#include "platform/Failure.h"
#include "platform/linux/wallpaper/xfconf/XfconfWallpaper.h"

#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// XFCE through the real xfconfd on a private session bus, read back with xfconf-query.
class TestXfconfWallpaper : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pictures;
    QTemporaryDir m_config;
    QProcess m_xfconfd;

    // Runs xfconf-query on the xfce4-desktop channel with the given arguments. ok is true only if
    // the process finished within waitForFinished's default timeout and exited with 0. Only one
    // trailing newline is removed, so a value that ends in its own newline still compares exactly.
    static QString query(const QStringList& arguments, bool* ok = nullptr)
    {
        QProcess xfconfQuery;
        xfconfQuery.start(QStringLiteral("xfconf-query"),
                          QStringList{QStringLiteral("-c"), QStringLiteral("xfce4-desktop")} +
                              arguments);
        const bool finished = xfconfQuery.waitForFinished() && xfconfQuery.exitCode() == 0;
        if (ok)
            *ok = finished;
        QString out = QString::fromUtf8(xfconfQuery.readAllStandardOutput());
        if (out.endsWith(u'\n')) // xfconf-query's own; the value may end in one too
            out.chop(1);
        return out;
    }
    // On failure this returns whatever was printed, usually nothing, and the caller's QCOMPARE
    // reports the mismatch.
    static QString value(const QString& property)
    {
        return query({QStringLiteral("-p"), property});
    }
    // -n creates the property with the given type, which a new property needs before xfconf-query
    // can set it.
    static void create(const QString& property, const QString& type, const QString& value)
    {
        bool ok = false;
        query({QStringLiteral("-p"), property, QStringLiteral("-n"), QStringLiteral("-t"), type,
               QStringLiteral("-s"), value},
              &ok);
        QVERIFY2(ok, qPrintable(property));
    }
    // Sorted so that comparisons do not depend on the order in which xfconf-query lists
    // properties.
    static QStringList backdropProperties()
    {
        QStringList all = query({QStringLiteral("-l")}).split(u'\n', Qt::SkipEmptyParts);
        all.removeIf([](const QString& p) { return !p.startsWith(QStringLiteral("/backdrop/")); });
        all.sort();
        return all;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pictures.isValid() && m_config.isValid());
        // A fixed Debian multiarch path; on other layouts the whole test case is skipped rather
        // than failed.
        const QString daemon = QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd");
        if (!QFileInfo(daemon).isExecutable())
            QSKIP("xfconfd is not installed (Debian package xfconf, see tools/deps.sh)");
        // Started here rather than by D-Bus activation, so it keeps its files in the test's
        // folder and not in the home of whoever runs the test.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        m_xfconfd.start(daemon, {});
        QVERIFY(m_xfconfd.waitForStarted());
        // The daemon registers its bus name some time after the process starts, so this polls for
        // up to qWaitFor's default timeout.
        QVERIFY(QTest::qWaitFor([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.xfce.Xfconf"));
        }));
    }
    void cleanupTestCase()
    {
        // Waiting after terminate keeps the daemon from outliving the test process.
        m_xfconfd.terminate();
        m_xfconfd.waitForFinished();
    }
    void init()
    {
        // -r -R removes /backdrop recursively. The result is not checked because removing an
        // absent property fails, but the empty listing below proves the reset worked.
        query({QStringLiteral("-p"), QStringLiteral("/backdrop"), QStringLiteral("-r"),
               QStringLiteral("-R")});
        QCOMPARE(backdropProperties(), QStringList());
    }

    // "a count that is no count" sets 0, and 4 workspaces are still expected. The monitor order in
    // expected does not matter because both sides are sorted before they are compared.
    void aFreshSetupGetsABackdropPerMonitorAndWorkspace_data()
    {
        QTest::addColumn<QStringList>("monitors");
        QTest::addColumn<QString>("workspaceCount"); // xfwm4's, when the user changed it
        QTest::addColumn<QStringList>("expected");   // the monitor part of the property names
        QTest::addColumn<int>("workspaces");
        QTest::newRow("one output") << QStringList{QStringLiteral("HDMI-1")} << QString()
                                    << QStringList{QStringLiteral("monitorHDMI-1")} << 4;
        QTest::newRow("two outputs, two workspaces")
            << QStringList{QStringLiteral("eDP-1"), QStringLiteral("DP-2")} << QStringLiteral("2")
            << QStringList{QStringLiteral("monitorDP-2"), QStringLiteral("monitoreDP-1")} << 2;
        QTest::newRow("nine workspaces")
            << QStringList{QStringLiteral("DP-1")} << QStringLiteral("9")
            << QStringList{QStringLiteral("monitorDP-1")} << 9;
        QTest::newRow("a count that is no count")
            << QStringList{QStringLiteral("DP-1")} << QStringLiteral("0")
            << QStringList{QStringLiteral("monitorDP-1")} << 4;
        // The offscreen platform's screen has no output name: the fall-back, monitor0.
        QStringList screens;
        for (const QScreen* screen : QGuiApplication::screens())
            if (!screen->name().isEmpty())
                screens.append(QStringLiteral("monitor") + screen->name());
        if (screens.isEmpty())
            screens.append(QStringLiteral("monitor0"));
        QTest::newRow("the screens this program sees")
            << QStringList() << QString() << screens << 4;
    }
    void aFreshSetupGetsABackdropPerMonitorAndWorkspace()
    {
        QFETCH(QStringList, monitors);
        QFETCH(QString, workspaceCount);
        QFETCH(QStringList, expected);
        QFETCH(int, workspaces);
        const QStringList xfwm{QStringLiteral("-c"), QStringLiteral("xfwm4"), QStringLiteral("-p"),
                               QStringLiteral("/general/workspace_count")};
        // Clears any count left by an earlier row. The exit code is ignored because the property
        // may not exist yet.
        QProcess::execute(QStringLiteral("xfconf-query"), xfwm + QStringList{QStringLiteral("-r")});
        if (!workspaceCount.isEmpty())
            QCOMPARE(
                QProcess::execute(QStringLiteral("xfconf-query"),
                                  xfwm + QStringList{QStringLiteral("-n"), QStringLiteral("-t"),
                                                     QStringLiteral("int"), QStringLiteral("-s"),
                                                     workspaceCount}),
                0);
        const QString picture = makePicture(m_pictures.path(), QStringLiteral("fresh.jpg"));
        XfconfWallpaper wallpaper(monitors);
        wallpaper.setStyle(Wallpaper::StyleStretch);
        wallpaper.setPicture(picture);
        wallpaper.apply();

        // Two properties per monitor and workspace, for example 2 outputs × 2 workspaces give 8.
        // The final comparison with the full listing catches any extra backdrops.
        QStringList properties;
        for (const QString& monitor : expected) {
            for (int workspace = 0; workspace < workspaces; ++workspace) {
                const QString backdrop =
                    QStringLiteral("/backdrop/screen0/%1/workspace%2/").arg(monitor).arg(workspace);
                properties << backdrop + QStringLiteral("image-style")
                           << backdrop + QStringLiteral("last-image");
                QCOMPARE(value(backdrop + QStringLiteral("last-image")), picture);
                // Style 5 in the next test and 3 here: the test expects StyleStretch to be stored
                // as 3.
                QCOMPARE(value(backdrop + QStringLiteral("image-style")), QStringLiteral("3"));
            }
        }
        properties.sort();
        QCOMPARE(backdropProperties(), properties);
    }

    // DP-9 matches none of these monitors, yet every existing backdrop on both screens must
    // change, and no new one may be added.
    void everyExistingBackdropIsUpdated()
    {
        // Two screens, monitors by number and by output name, several workspaces; and a
        // backdrop property that is no picture, which stays as it is.
        const QStringList backdrops{
            QStringLiteral("/backdrop/screen0/monitor0/workspace0"),
            QStringLiteral("/backdrop/screen0/monitor0/workspace1"),
            QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0"),
            QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace3"),
            QStringLiteral("/backdrop/screen1/monitorVGA-1/workspace2"),
        };
        for (const QString& backdrop : backdrops) {
            create(backdrop + QStringLiteral("/last-image"), QStringLiteral("string"),
                   QStringLiteral("/old/picture.png"));
            create(backdrop + QStringLiteral("/image-style"), QStringLiteral("int"),
                   QStringLiteral("5"));
        }
        create(QStringLiteral("/backdrop/screen0/monitor0/workspace0/color-style"),
               QStringLiteral("int"), QStringLiteral("1"));
        // Taken after setup, so the later comparison shows that apply only changed values and
        // never added or removed properties.
        const QStringList before = backdropProperties();

        const QString picture = makePicture(m_pictures.path(), QStringLiteral("existing.jpg"));
        XfconfWallpaper wallpaper({QStringLiteral("DP-9")});
        wallpaper.setStyle(Wallpaper::StyleStretch);
        wallpaper.setPicture(picture);
        wallpaper.apply();

        for (const QString& backdrop : backdrops) {
            QCOMPARE(value(backdrop + QStringLiteral("/last-image")), picture);
            QCOMPARE(value(backdrop + QStringLiteral("/image-style")), QStringLiteral("3"));
        }
        QCOMPARE(value(QStringLiteral("/backdrop/screen0/monitor0/workspace0/color-style")),
                 QStringLiteral("1"));
        QCOMPARE(backdropProperties(), before); // nothing made up for DP-9
    }

    // addHostilePictureNames supplies the name column. The stored path must equal the file's path
    // character for character.
    void pictureReachesTheDesktopExactly_data() { addHostilePictureNames(); }
    void pictureReachesTheDesktopExactly()
    {
        QFETCH(QString, name);
        const QString picture = makePicture(m_pictures.path(), name);
        XfconfWallpaper wallpaper({QStringLiteral("HDMI-1")});
        wallpaper.setStyle(Wallpaper::StyleStretch);
        wallpaper.setPicture(picture);
        wallpaper.apply();
        QCOMPARE(value(QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/last-image")),
                 picture);
    }

    void withoutXfconfdTheFailureSaysSo()
    {
        // On this bus, org.xfce.Xfconf is expected to be unknown, and the message must quote the
        // D-Bus error name.
        BareBus bus;
        XfconfWallpaper wallpaper({}, bus.connection());
        wallpaper.setPicture(makePicture(m_pictures.path(), QStringLiteral("absent.jpg")));
        try {
            wallpaper.apply();
            // Reached only if apply returned normally, which this test counts as failure.
            QFAIL("apply() did not fail");
        } catch (const Failure& failure) {
            QVERIFY2(failure.description().startsWith(
                         QStringLiteral("Cannot set the XFCE wallpaper: xfconf (org.xfce.Xfconf) "
                                        "answered org.freedesktop.DBus.Error.ServiceUnknown")),
                     qPrintable(failure.description()));
        }
    }
};

int main(int argc, char** argv)
{
    // A non-negative value is the exit code of the run on the private bus. Otherwise the tests run
    // in this process.
    if (const int exitCode = rerunOnPrivateBus(argc, argv); exitCode >= 0)
        return exitCode;
    // A QGuiApplication is needed because the data function asks it for the screens.
    QGuiApplication application(argc, argv);
    TestXfconfWallpaper test;
    // Records the source folder so that test data can be found relative to this file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_xfconfwallpaper.moc"

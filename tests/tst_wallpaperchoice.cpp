#include "platform/Failure.h"
#include "platform/linux/X11Wallpaper.h"
#include "platform/WallpaperChoice.h"

#include <QtTest>

#include <functional>
#include <initializer_list>
#include <utility>

using Environment = QHash<QString, QString>;

namespace {
Environment environment(std::initializer_list<std::pair<const char*, const char*>> variables)
{
    Environment result;
    for (const auto& [name, value] : variables)
        result.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return result;
}

QString failureOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const Failure& failure) {
        return failure.description();
    }
    return QStringLiteral("(no failure)");
}
} // namespace

class TestWallpaperChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backendFollowsTheSession_data()
    {
        QTest::addColumn<Environment>("variables");
        QTest::addColumn<WallpaperBackend>("expected");
        QTest::newRow("nothing set") << environment({}) << WallpaperBackend::None;
        QTest::newRow("local X display")
            << environment({{"DISPLAY", ":0"}}) << WallpaperBackend::X11;
        QTest::newRow("remote X display")
            << environment({{"DISPLAY", "host:10.0"}}) << WallpaperBackend::X11;
        QTest::newRow("DISPLAY set but empty")
            << environment({{"DISPLAY", ""}}) << WallpaperBackend::None;
        QTest::newRow("Wayland without Xwayland")
            << environment({{"WAYLAND_DISPLAY", "wayland-0"}}) << WallpaperBackend::None;
        QTest::newRow("Wayland with Xwayland")
            << environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}})
            << WallpaperBackend::X11;
        QTest::newRow("desktop named, no display")
            << environment({{"XDG_CURRENT_DESKTOP", "GNOME"}, {"XDG_SESSION_TYPE", "tty"}})
            << WallpaperBackend::None;
        QTest::newRow("display variable named differently")
            << environment({{"display", ":0"}}) << WallpaperBackend::None;
    }
    void backendFollowsTheSession()
    {
        QFETCH(Environment, variables);
        QFETCH(WallpaperBackend, expected);
        QCOMPARE(chooseWallpaperBackend(variables), expected);
    }

    void withoutADesktopEveryStepSaysWhy()
    {
        const auto wallpaper = makeWallpaper(WallpaperBackend::None, environment({}));
        QVERIFY(wallpaper);
        const QString why = QStringLiteral("No desktop to set the wallpaper on: no X display");
        QCOMPARE(failureOf([&] { wallpaper->setStyle(Wallpaper::StyleStretch); }), why);
        QCOMPARE(failureOf([&] { wallpaper->setPicture(QStringLiteral("/tmp/a.jpg")); }), why);
        QCOMPARE(failureOf([&] { wallpaper->apply(); }), why);
    }

    void x11BackendTalksToTheSessionsDisplay()
    {
        // The display is the session's, not this process's: a name no server answers to
        // shows up in the failure.
        const auto wallpaper =
            makeWallpaper(WallpaperBackend::X11, environment({{"DISPLAY", ":4242.0"}}));
        QVERIFY(dynamic_cast<X11Wallpaper*>(wallpaper.get()));
        const QString why =
            failureOf([&] { wallpaper->setPicture(QStringLiteral("/tmp/any.jpg")); });
        QVERIFY2(why.contains(QStringLiteral("\":4242.0\"")), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(TestWallpaperChoice)
#include "tst_wallpaperchoice.moc"

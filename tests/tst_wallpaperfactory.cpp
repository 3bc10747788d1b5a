/*
 * Builds each Linux wallpaper backend through makeWallpaper and feeds setStyle, setPicture and
 * apply input that every backend must refuse, reading each refusal through failureOf. The named
 * desktops are built with PATH pointing at a folder that does not exist. The None backend must
 * give the same reason at every step. The X11 backend must name the display from the environment
 * it was given when it fails to reach it.
 */
#include "FailureOf.h"
#include "SessionEnvironment.h"
#include "platform/Failure.h"
#include "platform/linux/wallpaper/x11/X11Wallpaper.h"
#include "platform/WallpaperFactory.h"

#include <QtTest>

// The Linux backends as the factory builds them for each choice.
class TestWallpaperFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyDesktopRefusesWhatItCannotShow_data()
    {
        QTest::addColumn<WallpaperBackend>("backend");
        const std::pair<const char*, WallpaperBackend> backends[] = {
            {"GNOME", WallpaperBackend::Gnome},    {"Cinnamon", WallpaperBackend::Cinnamon},
            {"MATE", WallpaperBackend::Mate},      {"XFCE", WallpaperBackend::Xfce},
            {"Plasma", WallpaperBackend::Plasma},  {"LXQt", WallpaperBackend::Lxqt},
            {"LXDE", WallpaperBackend::Lxde},      {"sway", WallpaperBackend::Sway},
            {"wlroots", WallpaperBackend::Wlroots}};
        for (const auto& [name, backend] : backends)
            QTest::newRow(name) << backend;
    }
    void everyDesktopRefusesWhatItCannotShow()
    {
        // Checked before the desktop is asked anything, so no desktop needs to run here.
        QFETCH(WallpaperBackend, backend);
        const auto wallpaper = makeWallpaper(backend, environment({{"PATH", "/nonexistent"}}));
        QVERIFY(wallpaper);
        // Style 0 must be refused, and the message must name the style number.
        QVERIFY(failureOf([&] { wallpaper->setStyle(0); }).contains(QStringLiteral("style 0")));
        QCOMPARE(failureOf([&] { wallpaper->setPicture(QString()); }),
                 QStringLiteral("Cannot set the wallpaper: no picture file was named"));
        // The path holds an apostrophe and double quotes, which must appear unchanged inside the
        // message's own quotes.
        const QString missing = QStringLiteral("/nonexistent/it's \"here\".jpg");
        QCOMPARE(failureOf([&] { wallpaper->setPicture(missing); }),
                 QStringLiteral("Cannot set the wallpaper to \"%1\": the file does not exist")
                     .arg(missing));
        // Both pictures above were refused, so apply must report that no picture was set.
        QVERIFY(failureOf([&] {
                    wallpaper->apply();
                }).contains(QStringLiteral("no picture was set first")));
    }

    void withoutADesktopEveryStepSaysWhy()
    {
        const auto wallpaper = makeWallpaper(WallpaperBackend::None, environment({}));
        QVERIFY(wallpaper);
        const QString why = QStringLiteral("No desktop to set the wallpaper on: no X display");
        // The same text comes back at each of the three steps, so a caller gets the reason however
        // far it got.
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
        // The factory must build the X11 class for this choice; otherwise the cast yields null.
        QVERIFY(dynamic_cast<X11Wallpaper*>(wallpaper.get()));
        const QString why =
            failureOf([&] { wallpaper->setPicture(QStringLiteral("/tmp/any.jpg")); });
        // QVERIFY2 prints the whole message when the quoted display name is missing.
        QVERIFY2(why.contains(QStringLiteral("\":4242.0\"")), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(TestWallpaperFactory)
#include "tst_wallpaperfactory.moc"

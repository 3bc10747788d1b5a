/*
 * Checks how chooseWallpaperBackend turns a session's environment variables, and optionally the
 * names on the session bus, into a WallpaperBackend. It also checks sessionNamesItsDesktop and the
 * text noWallpaperReason gives when the choice is None. Taken together, the tables fix the order
 * of precedence. A non-empty SWAYSOCK comes first. Next is the first recognised entry in
 * XDG_CURRENT_DESKTOP. Only when no known desktop is named does a shell's name on the bus count.
 * After that, a non-empty WAYLAND_DISPLAY selects Wlroots, and a non-empty DISPLAY selects X11
 * unless the session type says wayland. Anything else gives None.
 */
#include "SessionEnvironment.h"
#include "platform/WallpaperChoice.h"

#include <QtTest>

class TestWallpaperChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backendFollowsTheSession_data()
    {
        QTest::addColumn<Environment>("variables");
        QTest::addColumn<WallpaperBackend>("expected");
        // A row's environment holds only the variables listed, so an empty list means no variables
        // at all.
        QTest::newRow("nothing set") << environment({}) << WallpaperBackend::None;
        QTest::newRow("local X display")
            << environment({{"DISPLAY", ":0"}}) << WallpaperBackend::X11;
        QTest::newRow("remote X display")
            << environment({{"DISPLAY", "host:10.0"}}) << WallpaperBackend::X11;
        // An empty value counts as unset, here for DISPLAY and in the rows below for
        // WAYLAND_DISPLAY and SWAYSOCK.
        QTest::newRow("DISPLAY set but empty")
            << environment({{"DISPLAY", ""}}) << WallpaperBackend::None;
        // XWayland's root window is drawn on nowhere: any other Wayland desktop gets swaybg,
        // which draws on the compositor's layer shell if it has one.
        QTest::newRow("Wayland without Xwayland")
            << environment({{"WAYLAND_DISPLAY", "wayland-0"}}) << WallpaperBackend::Wlroots;
        QTest::newRow("Wayland with Xwayland")
            << environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}})
            << WallpaperBackend::Wlroots;
        // A desktop name that is not recognised changes nothing: the choice falls through to the
        // display variables as if no name were given.
        QTest::newRow("unknown desktop on Wayland with Xwayland")
            << environment({{"XDG_CURRENT_DESKTOP", "Hyprland"},
                            {"WAYLAND_DISPLAY", "wayland-1"},
                            {"DISPLAY", ":0"}})
            << WallpaperBackend::Wlroots;
        QTest::newRow("Wayfire") << environment({{"XDG_CURRENT_DESKTOP", "Wayfire"},
                                                 {"XDG_SESSION_TYPE", "wayland"},
                                                 {"WAYLAND_DISPLAY", "wayland-1"}})
                                 << WallpaperBackend::Wlroots;
        // The value does not have to be a bare socket name; a full path still selects Wlroots.
        QTest::newRow("display socket named by its path")
            << environment({{"WAYLAND_DISPLAY", "/run/user/1000/wayland-1"}})
            << WallpaperBackend::Wlroots;
        // Without a display to reach there is no compositor to ask.
        QTest::newRow("Wayland session type with Xwayland")
            << environment({{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}})
            << WallpaperBackend::None;
        // Even with DISPLAY set, a session whose type is wayland gets None rather than X11 when
        // WAYLAND_DISPLAY is empty. The X route is not taken as a fallback for a Wayland session.
        QTest::newRow("WAYLAND_DISPLAY set but empty")
            << environment(
                   {{"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}})
            << WallpaperBackend::None;
        // With the x11 session type, DISPLAY leads to X11, unlike the same DISPLAY under the
        // wayland type above.
        QTest::newRow("X11 session type")
            << environment({{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}})
            << WallpaperBackend::X11;
        QTest::newRow("unknown desktop named, no display")
            << environment({{"XDG_CURRENT_DESKTOP", "Hyprland"}, {"XDG_SESSION_TYPE", "tty"}})
            << WallpaperBackend::None;
        // An unrecognised name leaves an X session on the root-window route.
        QTest::newRow("unknown desktop on X")
            << environment({{"XDG_CURRENT_DESKTOP", "Openbox"}, {"DISPLAY", ":0"}})
            << WallpaperBackend::X11;
        // Desktops that draw their own background, whether on X or on Wayland.
        QTest::newRow("GNOME, no display")
            << environment({{"XDG_CURRENT_DESKTOP", "GNOME"}, {"XDG_SESSION_TYPE", "tty"}})
            << WallpaperBackend::Gnome;
        QTest::newRow("GNOME on X")
            << environment({{"XDG_CURRENT_DESKTOP", "GNOME"}, {"DISPLAY", ":0"}})
            << WallpaperBackend::Gnome;
        // The value is a colon-separated list whose entries are matched one by one. Here the match
        // lands on Gnome whichever of the two entries is recognised.
        QTest::newRow("Ubuntu's GNOME") << environment({{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"},
                                                        {"WAYLAND_DISPLAY", "wayland-0"}})
                                        << WallpaperBackend::Gnome;
        // Several names lead to Gnome, not only GNOME itself. The Pantheon row, which has no GNOME
        // entry, shows the mapping goes by each name.
        QTest::newRow("Unity") << environment({{"XDG_CURRENT_DESKTOP", "Unity:Unity7:ubuntu"}})
                               << WallpaperBackend::Gnome;
        QTest::newRow("Budgie") << environment({{"XDG_CURRENT_DESKTOP", "Budgie:GNOME"}})
                                << WallpaperBackend::Gnome;
        QTest::newRow("Pantheon") << environment({{"XDG_CURRENT_DESKTOP", "Pantheon"}})
                                  << WallpaperBackend::Gnome;
        // Both the prefixed form and the bare lowercase form select Cinnamon.
        QTest::newRow("Cinnamon") << environment({{"XDG_CURRENT_DESKTOP", "X-Cinnamon"}})
                                  << WallpaperBackend::Cinnamon;
        QTest::newRow("Cinnamon, short name")
            << environment({{"XDG_CURRENT_DESKTOP", "cinnamon"}, {"DISPLAY", ":0"}})
            << WallpaperBackend::Cinnamon;
        QTest::newRow("MATE") << environment({{"XDG_CURRENT_DESKTOP", "MATE"}, {"DISPLAY", ":0"}})
                              << WallpaperBackend::Mate;
        QTest::newRow("XFCE") << environment({{"XDG_CURRENT_DESKTOP", "XFCE"}, {"DISPLAY", ":0"}})
                              << WallpaperBackend::Xfce;
        // Desktop names are matched without regard to case.
        QTest::newRow("XFCE, any case")
            << environment({{"XDG_CURRENT_DESKTOP", "xfce"}}) << WallpaperBackend::Xfce;
        // A recognised desktop name wins over WAYLAND_DISPLAY, so LXQt on Wayland stays Lxqt
        // instead of going to Wlroots.
        QTest::newRow("a named desktop on Wayland keeps its own way")
            << environment({{"XDG_CURRENT_DESKTOP", "LXQt"}, {"WAYLAND_DISPLAY", "wayland-0"}})
            << WallpaperBackend::Lxqt;
        QTest::newRow("KDE Plasma")
            << environment({{"XDG_CURRENT_DESKTOP", "KDE"}, {"WAYLAND_DISPLAY", "wayland-0"}})
            << WallpaperBackend::Plasma;
        QTest::newRow("LXQt") << environment({{"XDG_CURRENT_DESKTOP", "LXQt"}, {"DISPLAY", ":0"}})
                              << WallpaperBackend::Lxqt;
        QTest::newRow("LXDE") << environment({{"XDG_CURRENT_DESKTOP", "LXDE"}, {"DISPLAY", ":0"}})
                              << WallpaperBackend::Lxde;
        // Entries are tried from left to right and the first recognised one decides: Custom is
        // skipped, and LXQt wins over the later GNOME.
        QTest::newRow("first known name wins")
            << environment({{"XDG_CURRENT_DESKTOP", "Custom:LXQt:GNOME"}})
            << WallpaperBackend::Lxqt;
        // Each entry must match as a whole. GNOME as the start of a longer entry does not count,
        // so the choice falls back to X11 through DISPLAY.
        QTest::newRow("a name inside another is not it")
            << environment({{"XDG_CURRENT_DESKTOP", "GNOME-Flashback-Extra"}, {"DISPLAY", ":0"}})
            << WallpaperBackend::X11;
        // A non-empty SWAYSOCK selects Sway ahead of WAYLAND_DISPLAY and, as the next row shows,
        // ahead of any desktop name.
        QTest::newRow("sway") << environment({{"SWAYSOCK", "/run/user/1000/sway-ipc.sock"},
                                              {"WAYLAND_DISPLAY", "wayland-1"}})
                              << WallpaperBackend::Sway;
        QTest::newRow("sway socket before the desktop name")
            << environment({{"SWAYSOCK", "/run/user/1000/sway-ipc.sock"},
                            {"XDG_CURRENT_DESKTOP", "GNOME"},
                            {"DISPLAY", ":0"}})
            << WallpaperBackend::Sway;
        // An empty SWAYSOCK is ignored and the choice moves on to DISPLAY.
        QTest::newRow("SWAYSOCK set but empty")
            << environment({{"SWAYSOCK", ""}, {"DISPLAY", ":0"}}) << WallpaperBackend::X11;
        // Variable names are case-sensitive, so a lowercase display is not DISPLAY.
        QTest::newRow("display variable named differently")
            << environment({{"display", ":0"}}) << WallpaperBackend::None;
    }
    void backendFollowsTheSession()
    {
        QFETCH(Environment, variables);
        QFETCH(WallpaperBackend, expected);
        QCOMPARE(chooseWallpaperBackend(variables), expected);
    }

    // A session whose variables name no desktop Pictavo knows: the shell that owns the
    // background on the session bus says which desktop it is, before the root window or swaybg
    // would draw where that shell hides them, or hides it.
    void theShellOnTheBusComesBeforeAnyFallback_data()
    {
        QTest::addColumn<Environment>("variables");
        QTest::addColumn<QStringList>("busNames");
        QTest::addColumn<bool>("busAsked");
        QTest::addColumn<WallpaperBackend>("expected");
        // Turns literal bus names into a QStringList, decoding them as Latin-1.
        const auto names = [](std::initializer_list<const char*> list) {
            QStringList all;
            for (const char* name : list)
                all << QString::fromLatin1(name);
            return all;
        };
        // A Wayland session with Xwayland and no desktop name, so only the bus can tell which
        // desktop this is.
        const Environment plasmaWayland = environment(
            {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}, {"XDG_SESSION_TYPE", "wayland"}});
        // The shell's name sits among unrelated services and a unique connection name, so matching
        // has to pick it out of a mixed list.
        const QStringList plasma = names({"org.freedesktop.DBus", ":1.4", "org.kde.KWin",
                                          "org.kde.plasmashell", "org.kde.StatusNotifierWatcher"});
        QTest::newRow("Plasma on Wayland, no desktop named")
            << plasmaWayland << plasma << true << WallpaperBackend::Plasma;
        QTest::newRow("Plasma on X, no desktop named")
            << environment({{"DISPLAY", ":0"}}) << plasma << true << WallpaperBackend::Plasma;
        // A desktop name that is not recognised counts as no name, so the bus is asked.
        QTest::newRow("Plasma under a desktop name Pictavo does not know")
            << environment({{"XDG_CURRENT_DESKTOP", "plasma-custom"}, {"WAYLAND_DISPLAY", "w"}})
            << plasma << true << WallpaperBackend::Plasma;
        QTest::newRow("GNOME on Wayland, no desktop named")
            << plasmaWayland << names({"org.gnome.Shell", "org.gnome.Mutter.DisplayConfig"}) << true
            << WallpaperBackend::Gnome;
        QTest::newRow("GNOME on X, no desktop named")
            << environment({{"DISPLAY", ":0"}}) << names({"org.gnome.Shell"}) << true
            << WallpaperBackend::Gnome;
        // The Cinnamon name wins even though GNOME names come earlier in the list, so on the bus
        // the choice follows which shells are present, not their order.
        QTest::newRow("Cinnamon, which runs GNOME's parts too")
            << environment({{"DISPLAY", ":0"}})
            << names({"org.gnome.SettingsDaemon.Color", "org.gnome.Shell", "org.Cinnamon"}) << true
            << WallpaperBackend::Cinnamon;
        QTest::newRow("xfdesktop")
            << environment({{"DISPLAY", ":0"}}) << names({"org.xfce.Xfconf", "org.xfce.xfdesktop"})
            << true << WallpaperBackend::Xfce;
        // A name is the whole name: a part or a longer name is not the shell.
        QTest::newRow("a longer name is not the shell")
            << plasmaWayland << names({"org.kde.plasmashell.extra", "org.gnome.Shell2"}) << true
            << WallpaperBackend::Wlroots;
        // With no shell found, the Wayland display leads to Wlroots, just as it does without a
        // bus.
        QTest::newRow("nothing on the bus: swaybg on Wayland")
            << plasmaWayland << names({"org.freedesktop.DBus"}) << true
            << WallpaperBackend::Wlroots;
        // An empty list of names behaves like a bus with no shell on it.
        QTest::newRow("nothing on the bus: the root window on X")
            << environment({{"DISPLAY", ":0"}}) << QStringList() << true << WallpaperBackend::X11;
        // A shell on the bus is enough even when no display variable is set.
        QTest::newRow("a shell, but no display at all")
            << environment({}) << plasma << true << WallpaperBackend::Plasma;
        // The session's own word wins, and the bus is not asked then.
        QTest::newRow("a named desktop beside another's shell")
            << environment({{"XDG_CURRENT_DESKTOP", "XFCE"}, {"DISPLAY", ":0"}}) << plasma << false
            << WallpaperBackend::Xfce;
        QTest::newRow("sway beside a shell")
            << environment(
                   {{"SWAYSOCK", "/run/user/1000/sway-ipc.sock"}, {"WAYLAND_DISPLAY", "wayland-1"}})
            << plasma << false << WallpaperBackend::Sway;
    }
    void theShellOnTheBusComesBeforeAnyFallback()
    {
        QFETCH(Environment, variables);
        QFETCH(QStringList, busNames);
        QFETCH(bool, busAsked);
        QFETCH(WallpaperBackend, expected);
        // busAsked is the opposite of sessionNamesItsDesktop: the bus only matters when the
        // session names no desktop this code recognises, and a set SWAYSOCK counts as naming one.
        QCOMPARE(!sessionNamesItsDesktop(variables), busAsked);
        QCOMPARE(chooseWallpaperBackend(variables, busNames), expected);
    }

    void aSessionWithoutABackendIsToldWhy_data()
    {
        QTest::addColumn<Environment>("variables");
        QTest::addColumn<QString>("reason");
        // The messages are assembled from fixed pieces, so each row's text lists the three things
        // that were missing: a recognised desktop name, a shell on the bus, and a reachable
        // Wayland display.
        const QString noDisplay =
            QStringLiteral("No desktop to set the wallpaper on: no X display");
        const QString wayland =
            QStringLiteral("Cannot set the wallpaper of this Wayland desktop: ");
        const QString shells = QStringLiteral(
            ", no desktop shell that draws the background (plasmashell, GNOME Shell, Cinnamon, "
            "xfdesktop) is on the session bus, and ");
        const QString desktops = QStringLiteral(
            ". The background can be set on GNOME, Unity, Budgie, Pantheon, Cinnamon, MATE, Xfce, "
            "KDE Plasma, LXQt, LXDE, sway, compositors with the wlroots layer shell and X11 "
            "sessions");
        // A session that does not declare itself Wayland gets the short message about the missing
        // X display, console sessions included.
        QTest::newRow("nothing set") << environment({}) << noDisplay;
        QTest::newRow("a console") << environment({{"XDG_SESSION_TYPE", "tty"}}) << noDisplay;
        // A declared Wayland session gets the long message instead. Its first clause depends on
        // whether XDG_CURRENT_DESKTOP is unset or holds an unrecognised name, which is then quoted
        // back in parentheses.
        QTest::newRow("unnamed Wayland desktop, no display to reach")
            << environment({{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}})
            << wayland +
                   QStringLiteral("the session names no desktop (XDG_CURRENT_DESKTOP is not "
                                  "set)") +
                   shells +
                   QStringLiteral("no Wayland display can be reached (WAYLAND_DISPLAY is not "
                                  "set)") +
                   desktops;
        QTest::newRow("named Wayland desktop, no display to reach")
            << environment({{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "Hyprland"}})
            << wayland +
                   QStringLiteral("the session names a desktop this program does not know "
                                  "(Hyprland)") +
                   shells +
                   QStringLiteral("no Wayland display can be reached (WAYLAND_DISPLAY is not "
                                  "set)") +
                   desktops;
    }
    void aSessionWithoutABackendIsToldWhy()
    {
        QFETCH(Environment, variables);
        QFETCH(QString, reason);
        // Each row is first confirmed to choose None, so the reason is checked only for sessions
        // that really have no backend.
        QCOMPARE(chooseWallpaperBackend(variables), WallpaperBackend::None);
        // The comparison is exact, punctuation and the closing list of supported desktops
        // included.
        QCOMPARE(noWallpaperReason(variables), reason);
    }
};

QTEST_GUILESS_MAIN(TestWallpaperChoice)
#include "tst_wallpaperchoice.moc"

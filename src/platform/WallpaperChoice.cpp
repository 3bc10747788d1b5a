#include "platform/WallpaperChoice.h"

#include <QStringList>

#include <utility>

namespace {

bool isSet(const QHash<QString, QString>& environment, const QString& name)
{
    return !environment.value(name).isEmpty();
}

// A Wayland session may still have DISPLAY set for XWayland, whose root window nobody sees.
bool isWayland(const QHash<QString, QString>& environment)
{
    return isSet(environment, QStringLiteral("WAYLAND_DISPLAY")) ||
           environment.value(QStringLiteral("XDG_SESSION_TYPE"))
                   .compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0;
}

// The backend of a desktop that draws its own background, by a name XDG_CURRENT_DESKTOP uses.
WallpaperBackend desktopBackend(const QString& name)
{
    static const QHash<QString, WallpaperBackend> desktops{
        {QStringLiteral("gnome"), WallpaperBackend::Gnome},
        {QStringLiteral("unity"), WallpaperBackend::Gnome},
        {QStringLiteral("budgie"), WallpaperBackend::Gnome},
        {QStringLiteral("pantheon"), WallpaperBackend::Gnome},
        {QStringLiteral("cinnamon"), WallpaperBackend::Cinnamon},
        {QStringLiteral("x-cinnamon"), WallpaperBackend::Cinnamon},
        {QStringLiteral("mate"), WallpaperBackend::Mate},
        {QStringLiteral("xfce"), WallpaperBackend::Xfce},
        {QStringLiteral("kde"), WallpaperBackend::Plasma},
        {QStringLiteral("lxqt"), WallpaperBackend::Lxqt},
        {QStringLiteral("lxde"), WallpaperBackend::Lxde},
    };
    return desktops.value(name.trimmed().toLower(), WallpaperBackend::None);
}

// The shell that draws the desktop's background, by the name it owns on the session bus, for
// a session whose variables name no desktop (a custom session, a display manager that sets
// nothing). Most particular first: a desktop may run parts of another.
WallpaperBackend shellBackend(const QStringList& busNames)
{
    static const std::pair<QLatin1String, WallpaperBackend> shells[] = {
        {QLatin1String("org.kde.plasmashell"), WallpaperBackend::Plasma},
        {QLatin1String("org.Cinnamon"), WallpaperBackend::Cinnamon},
        {QLatin1String("org.gnome.Shell"), WallpaperBackend::Gnome},
        {QLatin1String("org.xfce.xfdesktop"), WallpaperBackend::Xfce},
    };
    for (const auto& [name, backend] : shells)
        if (busNames.contains(name))
            return backend;
    return WallpaperBackend::None;
}

// The backend the variables name, None when they name none.
WallpaperBackend namedBackend(const QHash<QString, QString>& environment)
{
    // A sway session may carry the name of the desktop it was started from; its socket tells
    // better.
    if (isSet(environment, QStringLiteral("SWAYSOCK")))
        return WallpaperBackend::Sway;
    // Most particular first: "ubuntu:GNOME", "Budgie:GNOME".
    const QStringList names =
        environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts);
    for (const QString& name : names) {
        const WallpaperBackend backend = desktopBackend(name);
        if (backend != WallpaperBackend::None)
            return backend;
    }
    return WallpaperBackend::None;
}

} // namespace

bool sessionNamesItsDesktop(const QHash<QString, QString>& environment)
{
    return namedBackend(environment) != WallpaperBackend::None;
}

WallpaperBackend chooseWallpaperBackend(const QHash<QString, QString>& environment,
                                        const QStringList& busNames)
{
    // The first that fits wins: the session's own word, then the shell found on its bus, and
    // only then the ways that draw under whatever runs.
    WallpaperBackend backend = namedBackend(environment);
    if (backend == WallpaperBackend::None)
        backend = shellBackend(busNames);
    if (backend != WallpaperBackend::None)
        return backend;
    // Any other compositor that can be reached may have a layer shell for swaybg to draw on.
    if (isSet(environment, QStringLiteral("WAYLAND_DISPLAY")))
        return WallpaperBackend::Wlroots;
    if (isWayland(environment))
        return WallpaperBackend::None;
    if (isSet(environment, QStringLiteral("DISPLAY")))
        return WallpaperBackend::X11;
    return WallpaperBackend::None;
}

QString noWallpaperReason(const QHash<QString, QString>& environment)
{
    if (!isWayland(environment))
        return QStringLiteral("No desktop to set the wallpaper on: no X display");
    const QString desktop = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    const QString named =
        desktop.isEmpty()
            ? QStringLiteral("the session names no desktop (XDG_CURRENT_DESKTOP is not set)")
            : QStringLiteral("the session names a desktop this program does not know (%1)")
                  .arg(desktop);
    const QString compositor =
        isSet(environment, QStringLiteral("WAYLAND_DISPLAY"))
            ? QStringLiteral("its compositor offers no wlroots layer shell for swaybg")
            : QStringLiteral("no Wayland display can be reached (WAYLAND_DISPLAY is not set)");
    return QStringLiteral("Cannot set the wallpaper of this Wayland desktop: %1, no desktop "
                          "shell that draws the background (plasmashell, GNOME Shell, Cinnamon, "
                          "xfdesktop) is on the session bus, and %2. The background can be set "
                          "on GNOME, Unity, Budgie, Pantheon, Cinnamon, MATE, Xfce, KDE Plasma, "
                          "LXQt, LXDE, sway, compositors with the wlroots layer shell and X11 "
                          "sessions")
        .arg(named, compositor);
}

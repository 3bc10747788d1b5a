#include "platform/WallpaperChoice.h"

#include <QStringList>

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

} // namespace

WallpaperBackend chooseWallpaperBackend(const QHash<QString, QString>& environment)
{
    // The first that fits wins, so the more particular desktops go above plain X. A sway
    // session may carry the name of the desktop it was started from; its socket tells better.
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
    return QStringLiteral("Cannot set the wallpaper of this Wayland desktop%1: its background "
                          "can only be set on GNOME, Unity, Budgie, Pantheon, Cinnamon, MATE, "
                          "Xfce, KDE Plasma, LXQt, LXDE, sway, compositors with the wlroots "
                          "layer shell and X11 sessions")
        .arg(desktop.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(desktop));
}

#include "WallpaperChoice.h"

#include "platform/Failure.h"
#include "platform/linux/CommandWallpaper.h"
#include "platform/linux/GSettingsWallpaper.h"
#include "platform/linux/PlasmaWallpaper.h"
#include "platform/linux/X11Wallpaper.h"
#include "platform/linux/XfconfWallpaper.h"

#include <QStringList>

namespace {

class NoWallpaper final : public Wallpaper
{
public:
    void setStyle(int) override { fail(); }
    void setPicture(const QString&) override { fail(); }
    void apply() override { fail(); }

private:
    [[noreturn]] static void fail()
    {
        throw Failure(QStringLiteral("No desktop to set the wallpaper on: no X display"));
    }
};

bool isSet(const QHash<QString, QString>& environment, const QString& name)
{
    return !environment.value(name).isEmpty();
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
    if (isSet(environment, QStringLiteral("DISPLAY")))
        return WallpaperBackend::X11;
    return WallpaperBackend::None;
}

std::unique_ptr<Wallpaper> makeWallpaper(WallpaperBackend backend,
                                         const QHash<QString, QString>& environment)
{
    switch (backend) {
    case WallpaperBackend::X11:
        return std::make_unique<X11Wallpaper>(environment.value(QStringLiteral("DISPLAY")));
    case WallpaperBackend::Gnome:
        return std::make_unique<GSettingsWallpaper>(GSettingsWallpaper::gnome());
    case WallpaperBackend::Cinnamon:
        return std::make_unique<GSettingsWallpaper>(GSettingsWallpaper::cinnamon());
    case WallpaperBackend::Mate:
        return std::make_unique<GSettingsWallpaper>(GSettingsWallpaper::mate());
    case WallpaperBackend::Xfce:
        return std::make_unique<XfconfWallpaper>();
    case WallpaperBackend::Plasma:
        return std::make_unique<PlasmaWallpaper>();
    case WallpaperBackend::Lxqt:
        return std::make_unique<CommandWallpaper>(CommandWallpaper::Program::PcmanfmQt, environment);
    case WallpaperBackend::Lxde:
        return std::make_unique<CommandWallpaper>(CommandWallpaper::Program::Pcmanfm, environment);
    case WallpaperBackend::Sway:
        return std::make_unique<CommandWallpaper>(CommandWallpaper::Program::Swaymsg, environment);
    case WallpaperBackend::None:
        break;
    }
    return std::make_unique<NoWallpaper>();
}

/*
 * Picks and builds the wallpaper setter for a Linux session. sessionWallpaperBackend gives
 * chooseWallpaperBackend the environment, plus the names on the session bus, but only when the
 * session does not name its desktop. makeWallpaper maps each backend to its setter. X11 is given
 * the DISPLAY variable. The LXQt and LXDE commands are given rootWallpaper, which builds an X11
 * setter for a display. None, or any value no case matches, gives a NoWallpaper with a reason.
 */
#include "platform/WallpaperFactory.h"

#include "platform/linux/wallpaper/command/CommandWallpaper.h"
#include "platform/linux/wallpaper/gsettings/GSettingsWallpaper.h"
#include "platform/linux/wallpaper/plasma/PlasmaWallpaper.h"
#include "platform/linux/wallpaper/swaybg/SwaybgWallpaper.h"
#include "platform/linux/wallpaper/x11/X11Wallpaper.h"
#include "platform/linux/wallpaper/xfconf/XfconfWallpaper.h"
#include "platform/NoWallpaper.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {
// The names on the session bus; none when there is no bus or it does not answer in time.
QStringList sessionBusNames()
{
    // The bus call below blocks for at most this long, in milliseconds.
    constexpr int kAnswerMs = 2000;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {};
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                QStringLiteral("/org/freedesktop/DBus"),
                                                QStringLiteral("org.freedesktop.DBus"),
                                                QStringLiteral("ListNames")),
                 QDBus::Block, kAnswerMs);
    // An error reply, a timeout or a reply without arguments all give no names.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // ListNames answers with one argument, the array of bus names.
    return reply.arguments().constFirst().toStringList();
}

std::unique_ptr<Wallpaper> rootWallpaper(const QString& display)
{
    return std::make_unique<X11Wallpaper>(display);
}
} // namespace

WallpaperBackend sessionWallpaperBackend(const QHash<QString, QString>& environment)
{
    // The bus is asked only when the environment does not settle the desktop, which avoids a
    // blocking call of up to two seconds.
    return chooseWallpaperBackend(
        environment, sessionNamesItsDesktop(environment) ? QStringList() : sessionBusNames());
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
        return std::make_unique<CommandWallpaper>(CommandWallpaper::Program::PcmanfmQt, environment,
                                                  rootWallpaper);
    case WallpaperBackend::Lxde:
        return std::make_unique<CommandWallpaper>(CommandWallpaper::Program::Pcmanfm, environment,
                                                  rootWallpaper);
    case WallpaperBackend::Sway:
        return std::make_unique<CommandWallpaper>(CommandWallpaper::Program::Swaymsg, environment);
    case WallpaperBackend::Wlroots:
        return std::make_unique<SwaybgWallpaper>(environment);
    case WallpaperBackend::None:
        // Leaves the switch to fall to the NoWallpaper below.
        break;
    }
    // Also reached for any value outside the listed cases.
    return std::make_unique<NoWallpaper>(noWallpaperReason(environment));
}

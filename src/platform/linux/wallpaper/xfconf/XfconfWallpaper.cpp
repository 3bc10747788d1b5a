/*
 * Sets the XFCE wallpaper by writing properties of the xfce4-desktop channel through xfconf's
 * D-Bus service. setStyle and setPicture only check and store their input. apply does all the
 * D-Bus work: it looks up the existing backdrops, or builds one path per monitor and workspace if
 * there are none, and then writes the style and the picture to each backdrop. Every call blocks
 * until xfconf answers or the timeout ends it. Any failure throws Failure with the same prefix.
 */
#include "platform/linux/wallpaper/xfconf/XfconfWallpaper.h"

#include "platform/Failure.h"
#include "platform/linux/wallpaper/picture/DesktopPicture.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>

namespace {

const QString service = QStringLiteral("org.xfce.Xfconf");
const QString channel = QStringLiteral("xfce4-desktop");
// A call that gets no answer within this time comes back as an error reply, which the callers
// below handle like any other error from xfconf.
constexpr int callTimeoutMs = 5000;
constexpr int imageStyleStretched = 3;

// Only builds the message for xfconf's object and interface; the caller sends it over m_bus.
QDBusMessage xfconfCall(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/xfce/Xfconf"),
                                                       QStringLiteral("org.xfce.Xfconf"), method);
    call.setArguments(arguments);
    return call;
}

// Every failure in this file ends here, so each message starts with the same prefix.
[[noreturn]] void fail(const QString& why)
{
    throw Failure(QStringLiteral("Cannot set the XFCE wallpaper: %1").arg(why));
}

// Puts the D-Bus error name and message from xfconf's reply into the Failure text.
[[noreturn]] void failWith(const QDBusMessage& reply)
{
    fail(QStringLiteral("xfconf (%1) answered %2: %3")
             .arg(service, reply.errorName(), reply.errorMessage()));
}

} // namespace

XfconfWallpaper::XfconfWallpaper(QStringList monitors, QDBusConnection bus)
    : m_monitors(std::move(monitors)), m_bus(std::move(bus))
{
}

// QGuiApplication::screens is only asked when the running application is a GUI one; otherwise the
// list stays empty. Empty and repeated output names are skipped. The fallback "0" becomes the
// monitor part of the path, giving ".../monitor0/...".
QStringList XfconfWallpaper::screenOutputs()
{
    QStringList names;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (const QScreen* screen : QGuiApplication::screens())
            if (!screen->name().isEmpty() && !names.contains(screen->name()))
                names.append(screen->name());
    }
    if (names.isEmpty())
        names.append(QStringLiteral("0"));
    return names;
}

void XfconfWallpaper::setStyle(int style)
{
    requireStretch(style, QStringLiteral("XFCE"));
}

void XfconfWallpaper::setPicture(const QString& path)
{
    m_picture = existingPicture(path);
}

QStringList XfconfWallpaper::backdrops()
{
    // GetAllProperties returns a map from property path to value for everything under /backdrop.
    const QDBusMessage reply = m_bus.call(
        xfconfCall(QStringLiteral("GetAllProperties"), {channel, QStringLiteral("/backdrop")}),
        QDBus::Block, callTimeoutMs);
    QStringList result;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // A fresh setup has no backdrops yet: xfdesktop writes them on its first change.
        if (reply.errorName() == QStringLiteral("org.xfce.Xfconf.Error.PropertyNotFound") ||
            reply.errorName() == QStringLiteral("org.xfce.Xfconf.Error.ChannelNotFound"))
            return result;
        failWith(reply);
    }
    // A well-formed answer carries exactly one argument, the property map.
    if (reply.arguments().size() != 1)
        fail(QStringLiteral("xfconf sent an unexpected answer to GetAllProperties"));
    // The map arrives as a QDBusArgument, which qdbus_cast turns into a QVariantMap.
    const auto properties =
        qdbus_cast<QVariantMap>(reply.arguments().constFirst().value<QDBusArgument>());
    // Only keys with exactly one level each for screen, monitor and workspace, ending in
    // last-image, are counted; capture 1 is the backdrop path without the last part. For example,
    // "/backdrop/screen0/monitorDP-1/workspace0/last-image" gives
    // "/backdrop/screen0/monitorDP-1/workspace0". Keys such as ".../image-style" do not match, so
    // each backdrop is listed once.
    static const QRegularExpression lastImage(
        QStringLiteral("^(/backdrop/screen[^/]+/monitor[^/]+/workspace[^/]+)/last-image$"));
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        const QRegularExpressionMatch match = lastImage.match(it.key());
        if (match.hasMatch())
            result.append(match.captured(1));
    }
    return result;
}

// Never throws: an error reply, a malformed reply or a value that is not a number all give the
// default.
int XfconfWallpaper::workspaceCount()
{
    // xfwm4 keeps the count in its own channel once the user changes it; 4 is its default.
    constexpr int xfwmDefault = 4;
    constexpr int most = 64;
    const QDBusMessage reply = m_bus.call(
        xfconfCall(QStringLiteral("GetProperty"),
                   {QStringLiteral("xfwm4"), QStringLiteral("/general/workspace_count")}),
        QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().size() != 1)
        return xfwmDefault;
    // The value may come wrapped in a QDBusVariant, so it is unwrapped before toInt.
    QVariant value = reply.arguments().constFirst();
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool isNumber = false;
    const int count = value.toInt(&isNumber);
    // Counts below 1 give the default, and large counts are capped. For example, 0 gives 4 and 100
    // gives 64.
    return isNumber && count >= 1 ? std::min(count, most) : xfwmDefault;
}

void XfconfWallpaper::setProperty(const QString& property, const QVariant& value)
{
    // The value is wrapped in a QDBusVariant because SetProperty takes a variant argument.
    const QDBusMessage reply =
        m_bus.call(xfconfCall(QStringLiteral("SetProperty"),
                              {channel, property, QVariant::fromValue(QDBusVariant(value))}),
                   QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        failWith(reply);
}

void XfconfWallpaper::apply()
{
    // The picture is checked before the bus, so a missing picture is reported even when D-Bus is
    // down.
    requirePicture(m_picture, QStringLiteral("XFCE"));
    if (!m_bus.isConnected())
        fail(QStringLiteral("no D-Bus session bus (%1)").arg(m_bus.lastError().message()));
    QStringList targets = backdrops();
    if (targets.isEmpty()) {
        // Every workspace, so each shows the picture when xfdesktop later keeps one backdrop
        // per workspace ("Apply to all workspaces" off).
        const QStringList monitors = m_monitors.isEmpty() ? screenOutputs() : m_monitors;
        // With 2 monitors and 4 workspaces, this loop builds 8 backdrop paths, which means 16
        // SetProperty calls below.
        const int workspaces = workspaceCount();
        for (const QString& monitor : monitors)
            for (int workspace = 0; workspace < workspaces; ++workspace)
                targets.append(QStringLiteral("/backdrop/screen0/monitor%1/workspace%2")
                                   .arg(monitor)
                                   .arg(workspace));
    }
    // The style first, so xfdesktop draws the new picture stretched straight away.
    for (const QString& backdrop : targets) {
        // If a call throws partway through, the backdrops written before it keep their new values.
        setProperty(backdrop + QStringLiteral("/image-style"), imageStyleStretched);
        setProperty(backdrop + QStringLiteral("/last-image"), m_picture);
    }
}

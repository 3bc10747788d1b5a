#include "platform/linux/wallpaper/plasma/PlasmaWallpaper.h"

#include "platform/Failure.h"
#include "platform/linux/wallpaper/picture/DesktopPicture.h"

#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString service = QStringLiteral("org.kde.plasmashell");
constexpr int callTimeoutMs = 5000;

[[noreturn]] void fail(const QString& why)
{
    throw Failure(QStringLiteral("Cannot set the KDE Plasma wallpaper: %1").arg(why));
}

// The message an Error the script threw carries, out of plasmashell's answer, which wraps it
// as "Error: Error: MESSAGE at line N" and adds a backtrace; nothing for any other answer.
QString thrownByScript(const QString& answer)
{
    static const QRegularExpression thrown(
        QStringLiteral(R"(^Error: Error: (.+?) at line \d+\s*(?:Backtrace:.*)?$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = thrown.match(answer);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

PlasmaWallpaper::PlasmaWallpaper(QDBusConnection bus) : m_bus(std::move(bus)) {}

void PlasmaWallpaper::setStyle(int style)
{
    requireStretch(style, QStringLiteral("KDE Plasma"));
}

void PlasmaWallpaper::setPicture(const QString& path)
{
    m_picture = existingPicture(path);
}

QString PlasmaWallpaper::javaScriptString(const QString& text)
{
    // A JSON string is a JavaScript string literal, except that JavaScript before ES2019 ends
    // a line at U+2028 and U+2029, which JSON leaves as they are.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    literal.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    literal.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return literal;
}

QString PlasmaWallpaper::script(const QString& picture)
{
    // FillMode 0 is Plasma's "Stretch": the picture fills the screen, aspect ignored. A
    // slideshow gives way to the one picture, as Plasma's own scripts switch a desktop's
    // plugin; a desktop showing something else (a plain colour, ...) keeps it. None changed is
    // an error, which plasmashell answers the call with; so is a shell that has not loaded its
    // desktops yet, as right after it starts.
    return QStringLiteral("const picture = %1;\n"
                          "const all = desktops();\n"
                          "if (all.length === 0)\n"
                          "    throw new Error(\"plasmashell has not loaded its desktops yet\");\n"
                          "let changed = 0;\n"
                          "for (let i = 0; i < all.length; ++i) {\n"
                          "    const desktop = all[i];\n"
                          "    if (desktop.wallpaperPlugin === \"org.kde.slideshow\")\n"
                          "        desktop.wallpaperPlugin = \"org.kde.image\";\n"
                          "    if (desktop.wallpaperPlugin !== \"org.kde.image\")\n"
                          "        continue;\n"
                          "    desktop.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", "
                          "\"General\"];\n"
                          "    desktop.writeConfig(\"Image\", picture);\n"
                          "    desktop.writeConfig(\"FillMode\", 0);\n"
                          "    ++changed;\n"
                          "}\n"
                          "if (changed === 0)\n"
                          "    throw new Error(\"none of the \" + all.length + \" desktops shows "
                          "a picture or a slideshow\");\n")
        .arg(javaScriptString(QUrl::fromLocalFile(picture).toString(QUrl::FullyEncoded)));
}

void PlasmaWallpaper::apply()
{
    requirePicture(m_picture, QStringLiteral("KDE Plasma"));
    if (!m_bus.isConnected())
        fail(QStringLiteral("no D-Bus session bus (%1)").arg(m_bus.lastError().message()));
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/PlasmaShell"),
                                                       QStringLiteral("org.kde.PlasmaShell"),
                                                       QStringLiteral("evaluateScript"));
    call.setArguments({script(m_picture)});
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return;
    if (const QString why = thrownByScript(reply.errorMessage()); !why.isEmpty())
        fail(why);
    fail(
        QStringLiteral("%1 answered %2: %3").arg(service, reply.errorName(), reply.errorMessage()));
}

#pragma once

#include "platform/Wallpaper.h"

#include <QDBusConnection>
#include <QStringList>

// The wallpaper of XFCE: xfdesktop draws each backdrop (screen, monitor, workspace) from the
// xfce4-desktop channel of xfconf, and redraws when its properties change over D-Bus.
class XfconfWallpaper final : public Wallpaper
{
public:
    // `monitors` name the backdrops to create when the channel has none yet (a fresh
    // setup); empty means the outputs of the screens this program sees.
    explicit XfconfWallpaper(QStringList monitors = {},
                             QDBusConnection bus = QDBusConnection::sessionBus());

    void setStyle(int style) override;
    void setPicture(const QString& path) override;
    // Every existing backdrop gets the picture, stretched; with none, one for each workspace
    // of each monitor on screen 0.
    void apply() override;

    // The output names of the screens QGuiApplication knows, or {"0"} without any.
    static QStringList screenOutputs();

private:
    QStringList backdrops();
    int workspaceCount();
    void setProperty(const QString& property, const QVariant& value);

    QStringList m_monitors;
    QDBusConnection m_bus;
    QString m_picture;
};

#pragma once

#include "platform/Wallpaper.h"

#include <QDBusConnection>

// The wallpaper of KDE Plasma: plasmashell runs a desktop script, handed over D-Bus, that
// sets the picture of every desktop showing a picture wallpaper.
class PlasmaWallpaper final : public Wallpaper
{
public:
    explicit PlasmaWallpaper(QDBusConnection bus = QDBusConnection::sessionBus());

    void setStyle(int style) override;
    void setPicture(const QString& path) override;
    void apply() override;

    // The script for `picture` (a local path).
    static QString script(const QString& picture);
    // `text` as a JavaScript string literal, quotes included.
    static QString javaScriptString(const QString& text);

private:
    QDBusConnection m_bus;
    QString m_picture;
};

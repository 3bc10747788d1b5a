#pragma once

#include "platform/Wallpaper.h"

#include <QString>

// The wallpaper of the desktops that keep it in GSettings (GNOME and its relatives, Cinnamon,
// MATE): their own background service watches the keys and redraws.
class GSettingsWallpaper final : public Wallpaper
{
public:
    // Where one desktop keeps its background.
    struct Schema
    {
        QString desktop;          // for messages: "GNOME"
        QString id;               // "org.gnome.desktop.background"
        QString pictureKey;       // "picture-uri"
        QString darkPictureKey;   // also set when the schema has it; may be empty
        bool pictureIsUri = true; // else a plain path
    };
    static Schema gnome();
    static Schema cinnamon();
    static Schema mate();

    explicit GSettingsWallpaper(Schema schema);

    void setStyle(int style) override;
    void setPicture(const QString& path) override;
    // Writes the keys and waits until they are stored.
    void apply() override;

private:
    Schema m_schema;
    QString m_picture;
};

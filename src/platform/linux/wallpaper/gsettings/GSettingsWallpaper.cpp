#include "platform/linux/wallpaper/gsettings/GSettingsWallpaper.h"

#include "platform/Failure.h"
#include "platform/linux/wallpaper/DesktopPicture.h"

#include <QUrl>

#include <gio/gio.h>

#include <memory>

namespace {

struct SchemaUnref
{
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct ObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};

void setString(GSettings* settings, GSettingsSchema* installed,
               const GSettingsWallpaper::Schema& schema, const QString& key, const QString& value)
{
    const QByteArray name = key.toUtf8();
    // Writing a key the schema lacks would abort the program too.
    if (!g_settings_schema_has_key(installed, name.constData()))
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: the settings schema %2 has no "
                                     "key %3")
                          .arg(schema.desktop, schema.id, key));
    if (!g_settings_is_writable(settings, name.constData()) ||
        !g_settings_set_string(settings, name.constData(), value.toUtf8().constData()))
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: the setting %2 %3 is locked")
                          .arg(schema.desktop, schema.id, key));
}

} // namespace

GSettingsWallpaper::Schema GSettingsWallpaper::gnome()
{
    return {QStringLiteral("GNOME"), QStringLiteral("org.gnome.desktop.background"),
            QStringLiteral("picture-uri"), QStringLiteral("picture-uri-dark"), true};
}

GSettingsWallpaper::Schema GSettingsWallpaper::cinnamon()
{
    return {QStringLiteral("Cinnamon"), QStringLiteral("org.cinnamon.desktop.background"),
            QStringLiteral("picture-uri"), QString(), true};
}

GSettingsWallpaper::Schema GSettingsWallpaper::mate()
{
    return {QStringLiteral("MATE"), QStringLiteral("org.mate.background"),
            QStringLiteral("picture-filename"), QString(), false};
}

GSettingsWallpaper::GSettingsWallpaper(Schema schema) : m_schema(std::move(schema)) {}

void GSettingsWallpaper::setStyle(int style)
{
    requireStretch(style, m_schema.desktop);
}

void GSettingsWallpaper::setPicture(const QString& path)
{
    m_picture = existingPicture(path);
}

void GSettingsWallpaper::apply()
{
    requirePicture(m_picture, m_schema.desktop);
    // g_settings_new() aborts the program on a schema that is not installed, so look first.
    const QByteArray id = m_schema.id.toUtf8();
    const std::unique_ptr<GSettingsSchema, SchemaUnref> schema(g_settings_schema_source_lookup(
        g_settings_schema_source_get_default(), id.constData(), TRUE));
    if (!schema)
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: the settings schema %2 is not "
                                     "installed")
                          .arg(m_schema.desktop, m_schema.id));
    const std::unique_ptr<GSettings, ObjectUnref> settings(g_settings_new(id.constData()));

    const QString picture = m_schema.pictureIsUri
                                ? QUrl::fromLocalFile(m_picture).toString(QUrl::FullyEncoded)
                                : m_picture;
    setString(settings.get(), schema.get(), m_schema, QStringLiteral("picture-options"),
              QStringLiteral("stretched"));
    setString(settings.get(), schema.get(), m_schema, m_schema.pictureKey, picture);
    if (!m_schema.darkPictureKey.isEmpty() &&
        g_settings_schema_has_key(schema.get(), m_schema.darkPictureKey.toUtf8().constData()))
        setString(settings.get(), schema.get(), m_schema, m_schema.darkPictureKey, picture);
    g_settings_sync();
}

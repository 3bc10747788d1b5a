/*
 * Sets the wallpaper of a GSettings desktop, with GIO opened through dlopen on first use and kept
 * for the life of the process. setStyle accepts only stretch, and setPicture stores the absolute
 * path of a file that exists. apply first looks the schema up, because creating settings for a
 * missing schema would abort the program. Then, within one delayed change, it writes "stretched",
 * the picture key and the dark key when the schema has one, and finally applies and syncs. Any
 * failed step throws Failure, naming the desktop from the Schema.
 */
#include "platform/linux/wallpaper/gsettings/GSettingsWallpaper.h"

#include "platform/Failure.h"
#include "platform/linux/wallpaper/picture/DesktopPicture.h"

#include <QUrl>

#include <gio/gio.h>

#include <dlfcn.h>
#include <memory>

namespace {

// GIO is loaded the first time a wallpaper is set through it: the other desktops never pay for
// it and the libraries it brings (GObject, libmount, libselinux...), over a megabyte resident.
struct Gio
{
    // Each pointer takes the exact type of its GIO function, so calls through it are checked
    // against the header's signatures; all stay null until load succeeds.
    decltype(&g_settings_schema_source_get_default) sourceDefault = nullptr;
    decltype(&g_settings_schema_source_lookup) lookup = nullptr;
    decltype(&g_settings_schema_has_key) hasKey = nullptr;
    decltype(&g_settings_schema_unref) schemaUnref = nullptr;
    decltype(&g_settings_new) settingsNew = nullptr;
    decltype(&g_settings_is_writable) isWritable = nullptr;
    decltype(&g_settings_set_string) setString = nullptr;
    decltype(&g_settings_delay) delay = nullptr;
    decltype(&g_settings_apply) applyChanges = nullptr;
    decltype(&g_settings_sync) sync = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;

    // Loaded once and kept; null with the reason when it can't be.
    static const Gio* get(QString& why)
    {
        // The reason is kept with the result, so every later call reports the first failure
        // without trying dlopen again.
        static QString failure;
        // A function-local static is initialised once, even with several threads, so a load that
        // failed is never retried.
        static const std::unique_ptr<const Gio> loaded = [] {
            auto gio = std::make_unique<Gio>();
            if (!gio->load(failure))
                gio.reset();
            return gio;
        }();
        why = failure;
        return loaded.get();
    }

private:
    template<typename Function>
    static bool resolve(void* library, const char* name, Function& function, QString& why)
    {
        function = reinterpret_cast<Function>(dlsym(library, name)); // NOLINT: dlsym's way
        if (!function)
            why = QStringLiteral("%1 lacks %2").arg(QLatin1String(kLibrary), QLatin1String(name));
        return function != nullptr;
    }
    bool load(QString& why)
    {
        // Never unloaded: GObject's types can't be.
        void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            why = QString::fromLocal8Bit(dlerror());
            return false;
        }
        // The functions resolve in order and stop at the first gap; when one is missing, get()
        // returns null, never a partly filled Gio.
        return resolve(library, "g_settings_schema_source_get_default", sourceDefault, why) &&
               resolve(library, "g_settings_schema_source_lookup", lookup, why) &&
               resolve(library, "g_settings_schema_has_key", hasKey, why) &&
               resolve(library, "g_settings_schema_unref", schemaUnref, why) &&
               resolve(library, "g_settings_new", settingsNew, why) &&
               resolve(library, "g_settings_is_writable", isWritable, why) &&
               resolve(library, "g_settings_set_string", setString, why) &&
               resolve(library, "g_settings_delay", delay, why) &&
               resolve(library, "g_settings_apply", applyChanges, why) &&
               resolve(library, "g_settings_sync", sync, why) &&
               resolve(library, "g_object_unref", objectUnref, why);
    }
    // The runtime soname with its major version, which exists without GIO's development files.
    static constexpr const char* kLibrary = "libgio-2.0.so.0";
};

void setString(const Gio& gio, GSettings* settings, GSettingsSchema* installed,
               const GSettingsWallpaper::Schema& schema, const QString& key, const QString& value)
{
    const QByteArray name = key.toUtf8();
    // Writing a key the schema lacks would abort the program too.
    if (!gio.hasKey(installed, name.constData()))
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: the settings schema %2 has no "
                                     "key %3")
                          .arg(schema.desktop, schema.id, key));
    // A locked key fails isWritable, and g_settings_set_string returns FALSE for a write it
    // refuses; both end in the same message.
    if (!gio.isWritable(settings, name.constData()) ||
        !gio.setString(settings, name.constData(), value.toUtf8().constData()))
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: the setting %2 %3 is locked")
                          .arg(schema.desktop, schema.id, key));
}

} // namespace

GSettingsWallpaper::Schema GSettingsWallpaper::gnome()
{
    // GNOME keeps the picture as a URI and has a second key for the dark style; both get the same
    // picture.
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
    // MATE keeps a plain file path and has no dark key.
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
    QString why;
    const Gio* gio = Gio::get(why);
    if (!gio)
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: GIO could not be loaded (%2)")
                          .arg(m_schema.desktop, why));
    // g_settings_new() aborts the program on a schema that is not installed, so look first.
    const QByteArray id = m_schema.id.toUtf8();
    // Each lambda captures gio so the deleter calls through the resolved pointer, and a throw
    // further on still releases what was made.
    const auto schemaUnref = [gio](GSettingsSchema* schema) { gio->schemaUnref(schema); };
    const std::unique_ptr<GSettingsSchema, decltype(schemaUnref)> schema(
        gio->lookup(gio->sourceDefault(), id.constData(), TRUE), schemaUnref);
    if (!schema)
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: the settings schema %2 is not "
                                     "installed")
                          .arg(m_schema.desktop, m_schema.id));
    const auto objectUnref = [gio](GSettings* object) { gio->objectUnref(object); };
    // No null check here: the lookup above has already shown that the schema is installed.
    const std::unique_ptr<GSettings, decltype(objectUnref)> settings(
        gio->settingsNew(id.constData()), objectUnref);

    // The keys go out together, as one change: the desktop redraws once, never showing the new
    // picture in the old way, and a key that fails leaves the others as they were.
    gio->delay(settings.get());
    const QString picture = m_schema.pictureIsUri
                                ? QUrl::fromLocalFile(m_picture).toString(QUrl::FullyEncoded)
                                : m_picture;
    setString(*gio, settings.get(), schema.get(), m_schema, QStringLiteral("picture-options"),
              QStringLiteral("stretched"));
    setString(*gio, settings.get(), schema.get(), m_schema, m_schema.pictureKey, picture);
    // A missing dark key is skipped quietly, while a missing picture key or options key throws in
    // setString.
    if (!m_schema.darkPictureKey.isEmpty() &&
        gio->hasKey(schema.get(), m_schema.darkPictureKey.toUtf8().constData()))
        setString(*gio, settings.get(), schema.get(), m_schema, m_schema.darkPictureKey, picture);
    // A throw before this line leaves the delayed writes unapplied, and they are dropped when
    // settings is released.
    gio->applyChanges(settings.get());
    // Blocks until the pending writes reach the settings backend, so the keys are stored before
    // apply returns.
    gio->sync();
}

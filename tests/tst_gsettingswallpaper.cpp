#include "HostilePaths.h"
#include "platform/Failure.h"
#include "platform/linux/wallpaper/gsettings/GSettingsWallpaper.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <gio/gio.h>

// The GNOME family, Cinnamon and MATE through their real schemas, stored by GSettings' keyfile
// backend in a folder of the test's own and read back by the gsettings tool.
class TestGSettingsWallpaper : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pictures;
    QTemporaryDir m_config;

    static GSettingsWallpaper::Schema schemaNamed(const QString& desktop)
    {
        if (desktop == QStringLiteral("Cinnamon"))
            return GSettingsWallpaper::cinnamon();
        if (desktop == QStringLiteral("MATE"))
            return GSettingsWallpaper::mate();
        return GSettingsWallpaper::gnome();
    }

    // The key's value as another program sees it, decoded from GVariant text.
    static QString stored(const QString& schema, const QString& key)
    {
        QProcess gsettings;
        gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
        if (!gsettings.waitForFinished() || gsettings.exitCode() != 0)
            return QStringLiteral("(gsettings failed: %1)")
                .arg(QString::fromLocal8Bit(gsettings.readAllStandardError()));
        GVariant* value = g_variant_parse(G_VARIANT_TYPE_STRING,
                                          gsettings.readAllStandardOutput().trimmed().constData(),
                                          nullptr, nullptr, nullptr);
        if (!value)
            return QStringLiteral("(not a string)");
        QString text = QString::fromUtf8(g_variant_get_string(value, nullptr));
        g_variant_unref(value);
        return text;
    }

    static QString pathOfUri(const QString& uri)
    {
        gchar* path = g_filename_from_uri(uri.toUtf8().constData(), nullptr, nullptr);
        QString result = path ? QString::fromUtf8(path) : QStringLiteral("(not a file URI)");
        g_free(path);
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pictures.isValid() && m_config.isValid());
        // Before GIO's first look at them; gsettings inherits them too.
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        for (const auto& schema : {GSettingsWallpaper::gnome(), GSettingsWallpaper::cinnamon(),
                                   GSettingsWallpaper::mate()}) {
            GSettingsSchema* found = g_settings_schema_source_lookup(
                g_settings_schema_source_get_default(), schema.id.toUtf8().constData(), TRUE);
            QVERIFY2(found,
                     qPrintable(schema.id + QStringLiteral(" is not installed (tools/deps.sh)")));
            g_settings_schema_unref(found);
        }
    }

    void pictureReachesTheDesktopExactly_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("name");
        for (const char* desktop : {"GNOME", "Cinnamon", "MATE"})
            for (const auto& [row, name] : hostilePictureNames())
                QTest::addRow("%s: %s", desktop, row) << QString::fromLatin1(desktop) << name;
    }
    void pictureReachesTheDesktopExactly()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, name);
        const QString folder = m_pictures.filePath(desktop);
        QVERIFY(QDir().mkpath(folder));
        const QString picture = makePicture(folder, name);
        const GSettingsWallpaper::Schema schema = schemaNamed(desktop);

        GSettingsWallpaper wallpaper(schema);
        wallpaper.setStyle(Wallpaper::StyleStretch);
        wallpaper.setPicture(picture);
        wallpaper.apply();

        const QString value = stored(schema.id, schema.pictureKey);
        if (schema.pictureIsUri) {
            QVERIFY2(value.startsWith(QStringLiteral("file:///")), qPrintable(value));
            QCOMPARE(pathOfUri(value), picture);
        } else {
            QCOMPARE(value, picture);
        }
        if (!schema.darkPictureKey.isEmpty()) // GNOME 42 and later: the dark style's picture
            QCOMPARE(stored(schema.id, schema.darkPictureKey), value);
        QCOMPARE(stored(schema.id, QStringLiteral("picture-options")), QStringLiteral("stretched"));
    }

    // The desktop hears of a switch once, with every key in it: a picture shown in the old way
    // for a moment, or three redraws, is what three changes give.
    void aSwitchIsOneChange_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<int>("keys");
        QTest::newRow("GNOME, light and dark pictures") << QStringLiteral("GNOME") << 3;
        QTest::newRow("Cinnamon") << QStringLiteral("Cinnamon") << 2;
        QTest::newRow("MATE") << QStringLiteral("MATE") << 2;
    }
    void aSwitchIsOneChange()
    {
        QFETCH(QString, desktop);
        QFETCH(int, keys);
        const GSettingsWallpaper::Schema schema = schemaNamed(desktop);
        // A listener of its own, as the desktop is: told of changes through this thread's main
        // context, which nothing else here runs.
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        GSettings* listener = g_settings_new(schema.id.toUtf8().constData());
        g_main_context_pop_thread_default(context);
        QList<int> changes; // the number of keys in each change, in order
        const auto onChange = +[](GSettings*, gpointer, gint count, gpointer list) -> gboolean {
            static_cast<QList<int>*>(list)->append(count);
            return FALSE;
        };
        g_signal_connect(listener, "change-event",
                         reinterpret_cast<GCallback>(onChange), // NOLINT: GObject's way
                         &changes);
        const auto drain = [context] {
            while (g_main_context_iteration(context, FALSE)) {
            }
        };
        drain();
        changes.clear();

        QVERIFY(QDir().mkpath(m_pictures.filePath(desktop)));
        for (const char* name : {"first.jpg", "second.jpg"}) {
            GSettingsWallpaper wallpaper(schema);
            wallpaper.setStyle(Wallpaper::StyleStretch);
            wallpaper.setPicture(makePicture(m_pictures.filePath(desktop), QLatin1String(name)));
            wallpaper.apply();
            QTRY_VERIFY_WITH_TIMEOUT((drain(), !changes.isEmpty()), 5000);
            // Anything a second change would bring is in by the time a further one arrives.
            QTest::qWait(200);
            drain();
            QCOMPARE(changes, QList<int>{keys});
            changes.clear();
        }
        g_object_unref(listener);
        g_main_context_unref(context);
    }

    void aSchemaThatIsNotInstalledIsNamed()
    {
        GSettingsWallpaper wallpaper({QStringLiteral("Example"),
                                      QStringLiteral("org.example.pictavo.absent"),
                                      QStringLiteral("picture-uri"), QString(), true});
        wallpaper.setStyle(Wallpaper::StyleStretch);
        wallpaper.setPicture(makePicture(m_pictures.path(), QStringLiteral("absent.jpg")));
        try {
            wallpaper.apply();
            QFAIL("apply() did not fail");
        } catch (const Failure& failure) {
            QCOMPARE(failure.description(),
                     QStringLiteral("Cannot set the Example wallpaper: the settings schema "
                                    "org.example.pictavo.absent is not installed"));
        }
    }
};

QTEST_GUILESS_MAIN(TestGSettingsWallpaper)
#include "tst_gsettingswallpaper.moc"

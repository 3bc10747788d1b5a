/*
 * Checks the autostart entry XdgAutostart writes by reading it back the way a session would. For
 * program paths holding spaces, shell characters, backslashes, percent signs and non-ASCII text,
 * the local parsers undo string escapes, doubled percent signs and quoting, and the result must
 * name the same path. desktop-file-validate must accept the entry without a word. GLib, driven
 * through Python, must drop the entry once the program is deleted. The default folder and a folder
 * that can't be written are checked on their own, and each test works inside a temporary folder.
 */
#include "platform/linux/XdgAutostart.h"

#include <QProcess>
#include <QtTest>

namespace {
// Reads a string value back the way a session does.
QString unescapedValue(const QString& value)
{
    // A backslash takes the character after it: n, t, r and s become newline, tab, return and
    // space, and anything else stands for itself, so a doubled backslash gives one. A backslash at
    // the very end is kept as it is. Example: a\sb gives "a b".
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == QLatin1Char('n')   ? QChar(u'\n')
                         : next == QLatin1Char('t') ? QChar(u'\t')
                         : next == QLatin1Char('r') ? QChar(u'\r')
                         : next == QLatin1Char('s') ? QChar(u' ')
                                                    : next;
        } else {
            unescaped += value[i];
        }
    }
    return unescaped;
}

// Reads an Exec value back the way a session does: string escapes, field codes, then quoting.
QStringList execArguments(const QString& value)
{
    // The order matters: a backslash inside a quoted argument reaches the file as four, which the
    // string step halves to two and the quoting step below halves to one.
    QString unescaped = unescapedValue(value);
    // Field codes next: a doubled % is a literal one.
    unescaped.replace(QStringLiteral("%%"), QStringLiteral("%"));
    QStringList arguments;
    QString current;
    // quoted is true between double quotes; any is set once the current argument has begun, so ""
    // gives an empty argument while a run of spaces gives none.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            // Inside quotes a backslash keeps the character after it, such as a quote, literally.
            if (c == QLatin1Char('\\') && i + 1 < unescaped.size())
                current += unescaped[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            quoted = any = true;
        } else if (c == QLatin1Char(' ')) {
            // An unquoted space ends the argument, but only if one has begun.
            if (any)
                arguments << current;
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        arguments << current;
    return arguments;
}
} // namespace

class TestAutostart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryNamesTheProgramItself_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << "/usr/lib/pictavo/pictavo";
        QTest::newRow("spaces") << "/home/u/My Apps/pictavo";
        // These must come back as one argument, character for character.
        QTest::newRow("shell characters") << "/home/u/\"q\" $(rm -rf ~) `x` ;&|/pictavo";
        // Exercises both escape layers and the % field codes at once.
        QTest::newRow("backslash and percent") << "/opt/a\\b %f 100%/pictavo";
        QTest::newRow("non-ASCII") << "/home/zoë/Programme/日本/pictavo";
    }
    void entryNamesTheProgramItself()
    {
        QFETCH(QString, program);
        QTemporaryDir config;
        XdgAutostart autostart(config.filePath(QStringLiteral("autostart")));
        QVERIFY(autostart.enable(program));
        const QString entry = config.filePath(QStringLiteral("autostart/pictavo.desktop"));
        // However odd the path, the entry's file name stays the same.
        QCOMPARE(autostart.entryPath(program), entry);
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        const QStringList exec = lines.filter(QRegularExpression(QStringLiteral("^Exec=")));
        QCOMPARE(exec.size(), 1);
        // mid(5) drops "Exec="; the whole value must give back exactly one argument, the program.
        QCOMPARE(execArguments(exec.first().mid(5)), QStringList{program});
        const QStringList tryExec = lines.filter(QRegularExpression(QStringLiteral("^TryExec=")));
        QCOMPARE(tryExec.size(), 1);
        // TryExec carries no quoting or field codes, so only string escapes are undone here.
        QCOMPARE(unescapedValue(tryExec.first().mid(8)), program);
        QVERIFY(lines.contains(QStringLiteral("Icon=" PICTAVO_APP_ID)));
        // What the desktop's own checker says of it, whatever the path holds.
        QProcess validator;
        // With the channels merged, output on either stream fails the check below.
        validator.setProcessChannelMode(QProcess::MergedChannels);
        validator.start(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(validator.waitForFinished(30000), "desktop-file-validate did not run");
        const QByteArray said = validator.readAll();
        QVERIFY2(validator.exitStatus() == QProcess::NormalExit && validator.exitCode() == 0 &&
                     said.isEmpty(),
                 said.constData());

        // A second disable, with no entry left, still reports success.
        QVERIFY(autostart.disable(program));
        QVERIFY(!QFile::exists(entry));
        QVERIFY(autostart.disable(program)); // again: harmless
    }

    // The entry of a program that has been removed is skipped, as GLib's reading of entries
    // (which GNOME's, Cinnamon's, MATE's and Xfce's sessions use) shows.
    void aSessionSkipsTheEntryOnceTheProgramIsGone()
    {
        QTemporaryDir config;
        const QString program = config.filePath(QStringLiteral("bin dir/pictavo"));
        QVERIFY(QDir().mkpath(QFileInfo(program).path()));
        // A copy of /bin/true in a folder whose name holds a space, so the program exists and can
        // run.
        QVERIFY(QFile::copy(QStringLiteral("/bin/true"), program));
        XdgAutostart autostart(config.filePath(QStringLiteral("autostart")));
        QVERIFY(autostart.enable(program));
        // Exit code 0 when GLib makes an entry of the file, 3 when the constructor raises
        // TypeError, and -1 when Python does not finish normally within 30 seconds.
        const auto sessionTakes = [&] {
            QProcess glib;
            glib.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-c"),
                        QStringLiteral("import sys, gi\n"
                                       "gi.require_version('Gio', '2.0')\n"
                                       "from gi.repository import Gio\n"
                                       "try:\n"
                                       "    Gio.DesktopAppInfo.new_from_filename(sys.argv[1])\n"
                                       "except TypeError:\n" // no entry made of it
                                       "    sys.exit(3)\n"),
                        autostart.entryPath(program)});
            if (!glib.waitForFinished(30000) || glib.exitStatus() != QProcess::NormalExit)
                return -1;
            return glib.exitCode();
        };
        // Only the program's removal happens between the two readings.
        QCOMPARE(sessionTakes(), 0);
        QVERIFY(QFile::remove(program));
        QCOMPARE(sessionTakes(), 3);
    }

    void defaultFolderFollowsXdgConfigHome()
    {
        QTemporaryDir config;
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        // The old value is put back after the comparison.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QCOMPARE(XdgAutostart::defaultFolder(), config.path() + QStringLiteral("/autostart"));
        qputenv("XDG_CONFIG_HOME", old);
    }

    void anUnwritableFolderFails()
    {
        QTemporaryDir config;
        // A plain file takes the folder's place, so the entry can't be written.
        QFile blocker(config.filePath(QStringLiteral("autostart")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        XdgAutostart autostart(blocker.fileName());
        QVERIFY(!autostart.enable(QStringLiteral("/usr/bin/pictavo")));
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"

/*
 * Writes and removes a desktop entry that starts the program when the session begins. The entry is
 * named after the program's file name inside the chosen folder. Its Exec value is built in two
 * stages: first quoted as one argument, then put through the general string escape with % doubled.
 */
#include "XdgAutostart.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

QString XdgAutostart::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

XdgAutostart::XdgAutostart(const QString& folder) : m_folder(folder) {}

QString XdgAutostart::entryPath(const QString& program) const
{
    // For example, "/opt/pictavo/bin/pictavo" gives "<folder>/pictavo.desktop"; programs with the
    // same file name in different folders share one entry.
    return m_folder + QLatin1Char('/') + QFileInfo(program).fileName() + QStringLiteral(".desktop");
}

QString XdgAutostart::quotedForExec(const QString& path)
{
    // The argument goes in double quotes, with ", `, $ and \ escaped by a backslash; then
    // the value itself escapes backslashes once more, and a literal % is doubled.
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Example: "/a$b" becomes /a\$b in the loop, "/a\$b" once quoted, and "/a\\$b" after
    // escapedValue doubles the backslash.
    return escapedValue(QLatin1Char('"') + quoted + QLatin1Char('"'))
        .replace(QLatin1Char('%'), QStringLiteral("%%"));
}

QString XdgAutostart::escapedValue(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return text;
}

bool XdgAutostart::enable(const QString& program)
{
    if (!QDir().mkpath(m_folder))
        return false;
    // QSaveFile writes to a temporary, and commit() replaces the entry only if everything was
    // written, so a failed write leaves any old entry as it was.
    QSaveFile entry(entryPath(program));
    if (!entry.open(QIODevice::WriteOnly))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Pictavo\n"
                                        "Comment=Desktop wallpaper changer\n"
                                        "Icon=" PICTAVO_APP_ID "\n"
                                        "Exec=") +
                         quotedForExec(program) +
                         // Once the program is removed, the session skips the entry.
                         QStringLiteral("\nTryExec=") + escapedValue(program) +
                         QStringLiteral("\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n");
    entry.write(text.toUtf8());
    return entry.commit();
}

bool XdgAutostart::disable(const QString& program)
{
    const QString path = entryPath(program);
    // An entry that is not there already counts as disabled.
    return !QFileInfo::exists(path) || QFile::remove(path);
}

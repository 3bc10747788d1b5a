/*
 * Reads and writes named settings through the platform store, filling absent values with per-key
 * defaults. Store failures go to the error report at most once per kind of status, until a write
 * succeeds. The file also turns the two stored lists to and from their separator-joined text, and
 * reads stored booleans and 16-bit numbers leniently.
 */
#include "core/SettingsStore.h"

#include "core/ErrorReport.h"
#include "platform/Settings.h"

#include <QHash>
#include <QStringTokenizer>

#include <cmath>

QString Key::defaultFor(const QString& key)
{
    // A key with no entry here, such as Snapshot or either list key, gets an empty string from
    // value().
    static const QHash<QString, QString> defaults{
        {StartStopState, QStringLiteral("On")}, {WindowsStartup, QStringLiteral("Off")},
        {Minimized, QStringLiteral("Off")},     {Check1, QStringLiteral("1")},
        {Weekly, QStringLiteral("Monday")},     {Text1, QStringLiteral("0")},
        {Text2, QStringLiteral("30")},          {Text3, QStringLiteral("0")},
        {Option1, QStringLiteral("0")},         {Option2, QStringLiteral("0")},
        {Option3, QStringLiteral("1")},         {Extension, QStringLiteral("jpg")},
    };
    return defaults.value(key);
}

SettingsStore::SettingsStore(Settings& settings, ErrorReport& errors)
    : m_settings(settings), m_errors(errors)
{
}

QString SettingsStore::GetSetting(const QString& key)
{
    return GetSetting(key, Key::defaultFor(key));
}

QString SettingsStore::GetSetting(const QString& key, const QString& defaultValue)
{
    // The status is checked even when a value came back; on a failed read the caller still gets
    // the default, so the program goes on.
    const std::optional<QString> stored = m_settings.read(key);
    if (m_settings.lastStatus() != Settings::Status::Ok)
        complain(m_settings.lastStatus(), "Main.GetSetting");
    return stored ? *stored : defaultValue;
}

void SettingsStore::SaveSetting(const QString& key, const QString& value)
{
    reportStatus(m_settings.write(key, value), "Main.SaveSetting");
}

Settings::Status SettingsStore::SaveSettings(const QList<std::pair<QString, QString>>& values)
{
    const Settings::Status status = m_settings.writeMany(values);
    reportStatus(status, "Main.SaveSettings");
    return status;
}

void SettingsStore::holdWrites()
{
    m_settings.hold();
}

void SettingsStore::letGoWrites()
{
    m_settings.letGo();
}

void SettingsStore::releaseWrites()
{
    reportStatus(m_settings.release(), "Main.SaveSetting");
}

void SettingsStore::reportStatus(Settings::Status status, const char* procedure)
{
    // Clearing every bit means any later failure, of any kind, is reported again.
    if (status == Settings::Status::Ok)
        m_complainedAbout = 0; // the trouble is over; should it come back, that is news
    else
        complain(status, procedure);
}

void SettingsStore::complain(Settings::Status status, const char* procedure)
{
    // Each status has its own bit, so a repeat of the same trouble stays quiet while a different
    // kind is still reported; for example, a status whose value is 2 sets the bit worth 4.
    const int bit = 1 << static_cast<int>(status);
    if (m_complainedAbout & bit)
        return;
    m_complainedAbout |= bit;
    m_errors.report(locationIn(procedure), 1, m_settings.describe(status));
}

namespace ListText {

QString joinFiles(const QStringList& paths)
{
    return paths.join(FileSeparator);
}

QString joinFiles(const TextList& paths)
{
    return paths.join(FileSeparator);
}

TextList fileEntries(const QString& stored)
{
    TextList files;
    files.reserve(stored.size());
    // Empty pieces from adjacent separators or at either end are dropped, so an empty stored
    // string gives an empty list.
    for (const QStringView piece : qTokenize(stored, FileSeparator, Qt::SkipEmptyParts))
        files.append(piece);
    return files;
}

QStringList splitFiles(const QString& stored)
{
    return fileEntries(stored).toStringList();
}

QString joinFolders(const QStringList& paths)
{
    return paths.join(FolderSeparator);
}

QString joinFolders(const TextList& paths)
{
    return paths.join(FolderSeparator);
}

TextList folderEntries(const QString& stored)
{
    TextList folders;
    // Folders are split keeping empty parts, and blank or whitespace-only pieces are dropped
    // below, so "a; ;b" gives "a" and "b".
    for (const QStringView piece : qTokenize(stored, FolderSeparator)) {
        if (!piece.trimmed().isEmpty())
            folders.append(piece); // kept untrimmed
    }
    return folders;
}

QStringList splitFolders(const QString& stored)
{
    return folderEntries(stored).toStringList();
}

} // namespace ListText

namespace StoredValue {

std::optional<bool> toBool(const QString& text)
{
    // The words are checked first, in any case, then any number: "true" gives true, "0.0" false,
    // "2" true, and "yes" nothing.
    const QString word = text.trimmed();
    if (word.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = word.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0.0;
}

std::optional<int> toInt16(const QString& text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || std::isnan(number))
        return std::nullopt;
    // NaN is refused above and infinity fails the range check; ties round to even under the
    // default rounding mode, so "2.5" gives 2 and "-32768.4" gives -32768.
    const double rounded = std::nearbyint(number);
    if (rounded < -32768.0 || rounded > 32767.0)
        return std::nullopt;
    return static_cast<int>(rounded);
}

} // namespace StoredValue

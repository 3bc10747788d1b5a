#pragma once

#include "platform/Settings.h"
#include "platform/TextList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class ErrorReport;

// The keys the program keeps, each with its default when absent.
namespace Key {
inline const QString Snapshot = QStringLiteral("Snapshot");
inline const QString StartStopState = QStringLiteral("StartStopState");
inline const QString WindowsStartup = QStringLiteral("Windows Startup");
inline const QString Minimized = QStringLiteral("Minimized");
inline const QString ImageFiles = QStringLiteral("Image Files");
inline const QString Listview5 = QStringLiteral("Listview5");
inline const QString Check1 = QStringLiteral("Check1");
inline const QString WeeklyTime = QStringLiteral("Weekly Time");
inline const QString Weekly = QStringLiteral("Weekly");
inline const QString Text1 = QStringLiteral("Text1");
inline const QString Text2 = QStringLiteral("Text2");
inline const QString Text3 = QStringLiteral("Text3");
inline const QString Option1 = QStringLiteral("Option1");
inline const QString Option2 = QStringLiteral("Option2");
inline const QString Option3 = QStringLiteral("Option3");
inline const QString Extension = QStringLiteral("Extension");
inline const QString LastFolder = QStringLiteral("LastFolder");
inline const QString LastFolderDot = QStringLiteral("LastFolderDot");

// The default of a key ("Weekly Time" has none here: it defaults to the time at start-up).
QString defaultFor(const QString& key);
} // namespace Key

// GetSetting and SaveSetting over the per-user store. A store that can't be read or written
// costs one report per kind of trouble for as long as it lasts (a write that goes through ends
// it); the program goes on with defaults. Used from the window's thread only.
class SettingsStore
{
public:
    SettingsStore(Settings& settings, ErrorReport& errors);

    QString GetSetting(const QString& key);
    QString GetSetting(const QString& key, const QString& defaultValue);
    void SaveSetting(const QString& key, const QString& value);
    // All the values in one write of the store; says how it went, as reported.
    Settings::Status SaveSettings(const QList<std::pair<QString, QString>>& values);
    // A sentence for the user on what a write's status means.
    QString describe(Settings::Status status) const { return m_settings.describe(status); }
    // From holdWrites() on, SaveSetting gathers what it is given (GetSetting sees it), to be
    // stored in one write: start-up restores a dozen controls, and each would otherwise
    // rewrite a file that may hold lists of many megabytes. After letGoWrites() the next
    // SaveSetting stores them with its own; releaseWrites() stores them now.
    void holdWrites();
    void letGoWrites();
    void releaseWrites();

    // The outcome of a write made elsewhere (a worker thread's Settings::writeMany), reported
    // as SaveSetting reports its own.
    void reportStatus(Settings::Status status, const char* procedure);

private:
    void complain(Settings::Status status, const char* procedure);

    Settings& m_settings;
    ErrorReport& m_errors;
    int m_complainedAbout = 0; // bit per status reported since the last write that went through
};

// The text forms the two lists are stored in.
namespace ListText {
inline const QString FileSeparator = QStringLiteral("||MySeparator||");
inline const QString FolderSeparator = QStringLiteral(";");

QString joinFiles(const QStringList& paths);
QString joinFiles(const TextList& paths);
QStringList splitFiles(const QString& stored);
QString joinFolders(const QStringList& paths);
QString joinFolders(const TextList& paths);
QStringList splitFolders(const QString& stored);
// The same splits straight into a list's block, with no string per entry on the way.
TextList fileEntries(const QString& stored);
TextList folderEntries(const QString& stored);
} // namespace ListText

// The stored spellings of booleans and numbers, read as the original did.
namespace StoredValue {
// "True"/"False" or any number (non-zero is true); nothing when it is neither.
std::optional<bool> toBool(const QString& text);
// A whole number in the 16-bit range; nothing otherwise.
std::optional<int> toInt16(const QString& text);
} // namespace StoredValue

#pragma once

#include "platform/linux/IniFile.h"
#include "platform/Settings.h"

#include <mutex>
#include <optional>
#include <sys/types.h>

// The settings as an INI file, group [Pictavo], written through at every change. The whole
// file is checked whenever it is read; other sections and comments are kept byte for byte.
// Safe to use from several threads at once.
class IniSettings final : public Settings
{
public:
    // $XDG_CONFIG_HOME/Trelvane.ini, by default ~/.config/Trelvane.ini.
    static QString defaultPath();

    explicit IniSettings(const QString& filePath = defaultPath());
    ~IniSettings() override;

    std::optional<QString> read(const QString& key) override;
    Status write(const QString& key, const QString& value) override;
    Status writeMany(const QList<std::pair<QString, QString>>& values) override;
    void hold() override;
    void letGo() override;
    Status release() override;
    QString describe(Status status) const override;
    Status lastStatus() const override;

    const QString& filePath() const { return m_path; }

private:
    // Which file, and which version of it, was read: another writer replaces the file (a new
    // inode) or writes into it (a new size or modification time).
    struct Stamp
    {
        bool exists = false;
        bool regular = false; // a plain file, not a folder or a device
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modified = 0; // nanoseconds
        long long changed = 0;

        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);
    static Stamp stampOf(int descriptor);

    Status save(const IniFile::Values& values);
    Status refresh();
    Status keepAside(const IniFile::Document& damaged);
    void keepInMemoryOnly(Status why);
    void remember(const IniFile::Values& values);
    // Whether key already holds value, so that writing it would change nothing.
    bool holds(const QString& key, const QString& value);
    // Keeps what the text holds. After a write (rewritten names the keys it stored) long values
    // are kept only as the text spells them; what was read is kept decoded until asked for.
    void keep(IniFile::Document document, const IniFile::Values* rewritten = nullptr);
    Status storePending();

    const QString m_path;
    mutable std::mutex m_mutex; // held by every public member but filePath()
    QString m_keptAs;           // where a file that could not be parsed was kept
    // Once the file can't be trusted it is left alone; the run goes on in memory.
    Status m_memoryOnly = Status::Ok;
    Status m_last = Status::Ok;
    QByteArray m_text;            // the file as last read or written
    IniFile::Document m_document; // what m_text holds for [Pictavo]
    QStringList m_spelledOnly;    // keys whose values m_document leaves to m_text
    std::optional<Stamp> m_stamp; // of the file m_text came from; nothing before the first look
    IniFile::Values m_pending;    // set since, not yet in the file; each key once
    bool m_held = false;          // writes wait in m_pending for release()
};

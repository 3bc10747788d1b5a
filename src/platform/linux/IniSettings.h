#pragma once

#include "platform/Settings.h"

#include <QHash>

#include <memory>

class QSettings;

// The settings as an INI file, group [Pictavo], written through at every change.
class IniSettings final : public Settings
{
public:
    // $XDG_CONFIG_HOME/Trelvane.ini, by default ~/.config/Trelvane.ini.
    static QString defaultPath();

    explicit IniSettings(const QString& filePath = defaultPath());
    ~IniSettings() override;

    std::optional<QString> read(const QString& key) override;
    Status write(const QString& key, const QString& value) override;
    QString describe(Status status) const override;
    Status lastStatus() const override { return m_last; }

    const QString& filePath() const { return m_path; }

private:
    Status open();
    void keepInMemoryOnly(Status why);

    QString m_path;
    QString m_keptAs; // where a file that could not be parsed was kept
    std::unique_ptr<QSettings> m_file;
    // Once the file can't be trusted it is left alone; values of this run live here.
    Status m_memoryOnly = Status::Ok;
    Status m_last = Status::Ok;
    QHash<QString, QString> m_memory;
};

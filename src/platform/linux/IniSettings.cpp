#include "IniSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString kGroup = QStringLiteral("Pictavo");
}

QString IniSettings::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Trelvane.ini");
}

IniSettings::IniSettings(const QString& filePath) : m_path(filePath) {}

IniSettings::~IniSettings() = default;

void IniSettings::keepInMemoryOnly(Status why)
{
    if (m_file) {
        // Carry over what was readable, so the run goes on with the same values.
        m_file->beginGroup(kGroup);
        for (const QString& key : m_file->childKeys())
            m_memory.insert(key, m_file->value(key).toString());
        m_file->endGroup();
    }
    m_file.reset();
    m_memoryOnly = why;
}

// Makes sure the file is loaded and fresh; says why it can't be used.
Settings::Status IniSettings::open()
{
    if (m_memoryOnly != Status::Ok)
        return m_memoryOnly;
    const QFileInfo info(m_path);
    if (info.exists() && (!info.isFile() || !info.isReadable())) {
        keepInMemoryOnly(Status::Unreadable);
        return Status::Unreadable;
    }
    if (!m_file) {
        m_file = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
        m_file->setAtomicSyncRequired(true);
    }
    m_file->sync(); // picks up what another writer stored
    if (m_file->status() != QSettings::FormatError)
        return Status::Ok;

    // Never write over a file we could not understand: keep it aside and start afresh.
    m_file.reset();
    m_keptAs = m_path + QStringLiteral(".broken-") +
               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(m_path, m_keptAs)) {
        m_keptAs.clear();
        keepInMemoryOnly(Status::Unparsable);
    } else {
        m_file = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
        m_file->setAtomicSyncRequired(true);
    }
    return Status::Unparsable;
}

std::optional<QString> IniSettings::read(const QString& key)
{
    m_last = open();
    if (!m_file) {
        const auto found = m_memory.constFind(key);
        return found == m_memory.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    const QVariant value = m_file->value(kGroup + QLatin1Char('/') + key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

Settings::Status IniSettings::write(const QString& key, const QString& value)
{
    m_last = open();
    if (!m_file) {
        m_memory.insert(key, value);
        return m_last;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_file->setValue(kGroup + QLatin1Char('/') + key, value);
    m_file->sync();
    if (m_file->status() != QSettings::NoError)
        m_last = Status::Unwritable;
    return m_last;
}

QString IniSettings::describe(Status status) const
{
    switch (status) {
    case Status::Ok:
        return {};
    case Status::Unreadable:
        return QStringLiteral("The settings file %1 cannot be read. Pictavo leaves it untouched "
                              "and goes on with its defaults; changes made now are not saved.")
            .arg(m_path);
    case Status::Unparsable:
        if (m_keptAs.isEmpty())
            return QStringLiteral("The settings file %1 is damaged. Pictavo leaves it untouched "
                                  "and goes on with its defaults; changes made now are not saved.")
                .arg(m_path);
        return QStringLiteral("The settings file %1 is damaged. It was kept as %2, and Pictavo "
                              "goes on with its defaults.")
            .arg(m_path, m_keptAs);
    case Status::Unwritable:
        return QStringLiteral("Settings cannot be saved to %1 (the folder or file cannot be "
                              "written). Pictavo goes on; changes are kept until it ends.")
            .arg(m_path);
    }
    return {};
}

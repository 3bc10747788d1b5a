#include "IniSettings.h"

#include "platform/LargePages.h"
#include "platform/linux/DiskFull.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <sys/stat.h>

namespace {
const QString kGroup = QStringLiteral("Pictavo");
// How long a write waits for another program writing the file (QSettings takes the same lock).
constexpr int kLockWaitMs = 5000;

// Why the write that just failed did: errno still holds what the system said, which Qt's file
// classes only pass on as text.
Settings::Status failedWrite()
{
    return isDiskFull(errno) ? Settings::Status::DiskFull : Settings::Status::Unwritable;
}

template<class Stamp>
Stamp stampFrom(const struct stat& st)
{
    constexpr long long kNanoseconds = 1'000'000'000LL;
    Stamp stamp;
    stamp.exists = true;
    stamp.regular = S_ISREG(st.st_mode);
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim.tv_sec * kNanoseconds + st.st_mtim.tv_nsec;
    stamp.changed = st.st_ctim.tv_sec * kNanoseconds + st.st_ctim.tv_nsec;
    return stamp;
}
} // namespace

QString IniSettings::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Trelvane.ini");
}

IniSettings::IniSettings(const QString& filePath) : m_path(filePath) {}

IniSettings::~IniSettings() = default;

IniSettings::Stamp IniSettings::stampOf(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return stampFrom<Stamp>(st);
}

IniSettings::Stamp IniSettings::stampOf(int descriptor)
{
    struct stat st
    {
    };
    if (::fstat(descriptor, &st) != 0)
        return {};
    return stampFrom<Stamp>(st);
}

void IniSettings::keepInMemoryOnly(Status why)
{
    // What was read so far stays, so the run goes on with the same values.
    m_memoryOnly = why;
}

void IniSettings::remember(const IniFile::Values& values)
{
    for (const auto& value : values) {
        const auto same = std::find_if(m_pending.begin(), m_pending.end(),
                                       [&value](const auto& p) { return p.first == value.first; });
        if (same != m_pending.end())
            same->second = value.second;
        else
            m_pending.append(value);
    }
}

namespace {
// A list of many thousand paths would otherwise be held twice over, the second time in UTF-16:
// once its reader has it, it is read again from the text on the rare occasions it is asked for.
constexpr qsizetype kDecodedAtMost = 4096;

bool isLong(const IniFile::Entry& entry)
{
    return entry.value && entry.value->size() > kDecodedAtMost;
}
} // namespace

void IniSettings::keep(IniFile::Document document, const IniFile::Values* rewritten)
{
    if (!rewritten) {
        m_spelledOnly.clear();
    } else {
        m_spelledOnly.removeIf([rewritten](const QString& key) {
            return std::any_of(rewritten->cbegin(), rewritten->cend(),
                               [&key](const auto& value) { return value.first == key; });
        });
        for (IniFile::Entry& entry : document.entries) {
            if (isLong(entry)) {
                entry.value = QString();
                m_spelledOnly.append(entry.key);
            }
        }
    }
    m_document = std::move(document);
}

// Makes sure what the file holds now is known; says why it can't be used.
Settings::Status IniSettings::refresh()
{
    if (m_memoryOnly != Status::Ok)
        return m_memoryOnly;
    Stamp now = stampOf(m_path);
    if (now.exists && !now.regular) {
        keepInMemoryOnly(Status::Unreadable);
        return Status::Unreadable;
    }
    if (m_stamp && *m_stamp == now)
        return Status::Ok;

    QByteArray text;
    if (now.exists) {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) {
            now = stampOf(file.handle()); // of the very file read, should it be replaced meanwhile
            text = QByteArray(static_cast<qsizetype>(file.size()), Qt::Uninitialized);
            preferLargePages(text.data(), text.size());
            const qint64 got = file.read(text.data(), text.size());
            text.truncate(std::max<qint64>(got, 0));
            text += file.readAll(); // should it have grown meanwhile
            if (file.error() != QFileDevice::NoError) {
                keepInMemoryOnly(Status::Unreadable);
                return Status::Unreadable;
            }
        } else if (stampOf(m_path).exists) {
            keepInMemoryOnly(Status::Unreadable);
            return Status::Unreadable;
        } else {
            now = {}; // removed since
        }
    }
    IniFile::Document document = IniFile::parse(text, kGroup);
    if (document.damaged)
        return keepAside(document);
    m_text = std::move(text);
    keep(std::move(document));
    m_stamp = now;
    return Status::Ok;
}

// Never writes over a file it could not understand: keeps it aside as it is, and goes on with
// what could be read from it, which the next write stores in a fresh file.
Settings::Status IniSettings::keepAside(const IniFile::Document& damaged)
{
    IniFile::Values setSince;
    std::swap(setSince, m_pending);
    for (const IniFile::Entry& entry : damaged.entries) {
        if (entry.value)
            m_pending.append({entry.key, *entry.value});
    }
    remember(setSince);
    m_text.clear();
    keep(IniFile::parse({}, kGroup));

    const QString base = m_path + QStringLiteral(".broken-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString keptAs = base;
    for (int n = 2; QFileInfo::exists(keptAs); ++n)
        keptAs = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(m_path, keptAs)) {
        m_keptAs.clear();
        keepInMemoryOnly(Status::Unparsable);
        return Status::Unparsable;
    }
    m_keptAs = keptAs;
    m_stamp = Stamp{}; // no file now
    return Status::Unparsable;
}

Settings::Status IniSettings::storePending()
{
    if (m_pending.isEmpty())
        return Status::Ok;
    IniFile::Document document = m_document;
    QByteArray text;
    IniFile::store(m_text, document, m_pending, kGroup, text);
    // Written beside and renamed into place once on disk: a reader sees the old file or the
    // new one, never a part.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return failedWrite();
    m_text = std::move(text);
    keep(std::move(document), &m_pending);
    m_pending.clear();
    m_stamp = stampOf(m_path);
    return Status::Ok;
}

Settings::Status IniSettings::save(const IniFile::Values& values)
{
    remember(values);
    if (m_memoryOnly != Status::Ok)
        return m_memoryOnly;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Another program writing the file finishes first, and what it stored is read before this
    // is added to it.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs))
        return failedWrite(); // on a full disk the lock file can't be written either
    const Status found = refresh();
    if (m_memoryOnly != Status::Ok)
        return m_memoryOnly;
    const Status stored = storePending();
    return found != Status::Ok ? found : stored;
}

std::optional<QString> IniSettings::read(const QString& key)
{
    const std::lock_guard lock(m_mutex);
    m_last = refresh();
    const auto pending = std::find_if(m_pending.cbegin(), m_pending.cend(),
                                      [&key](const auto& p) { return p.first == key; });
    if (pending != m_pending.cend())
        return pending->second;
    const auto entry = std::find_if(m_document.entries.begin(), m_document.entries.end(),
                                    [&key](const IniFile::Entry& e) { return e.key == key; });
    if (entry == m_document.entries.end())
        return std::nullopt;
    if (m_spelledOnly.contains(key))
        return IniFile::valueIn(m_text, *entry);
    if (isLong(*entry)) {
        // Its reader keeps it now; the text still spells it.
        m_spelledOnly.append(key);
        return std::exchange(entry->value, QString());
    }
    return entry->value;
}

Settings::Status IniSettings::write(const QString& key, const QString& value)
{
    const std::lock_guard lock(m_mutex);
    // Restoring a control sets it to what the file holds; the file needs no rewrite for that.
    if (holds(key, value)) {
        m_last = Status::Ok;
        return m_last;
    }
    if (m_held) {
        remember({{key, value}});
        m_last = Status::Ok;
        return m_last;
    }
    m_last = save({{key, value}});
    return m_last;
}

bool IniSettings::holds(const QString& key, const QString& value)
{
    const auto pending = std::find_if(m_pending.cbegin(), m_pending.cend(),
                                      [&key](const auto& p) { return p.first == key; });
    if (pending != m_pending.cend())
        return m_held && pending->second == value;
    // Anything else waiting means a write failed: the next one tries again.
    if ((!m_pending.isEmpty() && !m_held) || refresh() != Status::Ok || m_spelledOnly.contains(key))
        return false;
    const IniFile::Entry* entry = m_document.find(key);
    return entry && entry->value == value;
}

void IniSettings::hold()
{
    const std::lock_guard lock(m_mutex);
    m_held = true;
}

void IniSettings::letGo()
{
    const std::lock_guard lock(m_mutex);
    m_held = false;
}

Settings::Status IniSettings::release()
{
    const std::lock_guard lock(m_mutex);
    m_held = false;
    if (m_pending.isEmpty())
        return Status::Ok;
    m_last = save({});
    return m_last;
}

Settings::Status IniSettings::writeMany(const QList<std::pair<QString, QString>>& values)
{
    const std::lock_guard lock(m_mutex);
    return save(values);
}

Settings::Status IniSettings::lastStatus() const
{
    const std::lock_guard lock(m_mutex);
    return m_last;
}

QString IniSettings::describe(Status status) const
{
    const std::lock_guard lock(m_mutex);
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
                                  "and goes on with the settings it could read from it; changes "
                                  "made now are not saved.")
                .arg(m_path);
        return QStringLiteral("The settings file %1 is damaged. It was kept as %2, and Pictavo "
                              "goes on with the settings it could read from it.")
            .arg(m_path, m_keptAs);
    case Status::Unwritable:
        return QStringLiteral("Settings cannot be saved to %1 (the folder or file cannot be "
                              "written). Pictavo goes on; changes are kept until it ends.")
            .arg(m_path);
    case Status::DiskFull:
        return QStringLiteral("Settings cannot be saved to %1: the disk is full. Changes made "
                              "since are kept only while Pictavo runs.")
            .arg(m_path);
    }
    return {};
}

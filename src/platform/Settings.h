#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The per-user store of named text values, one flat section of keys.
class Settings
{
public:
    enum class Status { Ok, Unreadable, Unparsable, Unwritable, DiskFull };

    virtual ~Settings() = default;

    // The stored text for key, or nothing when the key is absent or the store unreadable.
    virtual std::optional<QString> read(const QString& key) = 0;
    // Stores the text and makes it durable before returning.
    virtual Status write(const QString& key, const QString& value) = 0;
    // Stores every key's text in one go (the last text given for a key counts): the store holds
    // all of them or, when it fails, none. Meant for a worker thread, while the window's thread
    // reads and writes other keys; says how it went only by what it returns.
    virtual Status writeMany(const QList<std::pair<QString, QString>>& values) = 0;
    // From hold() on, writes are gathered (reads see them). letGo() ends that: the next write
    // stores them with its own. release() ends it too and stores them now, saying how that
    // went. For a burst of writes, as start-up makes.
    virtual void hold() {}
    virtual void letGo() {}
    virtual Status release() { return Status::Ok; }
    // How the last read or write (not writeMany) went.
    virtual Status lastStatus() const = 0;
    // A sentence for the user naming the backing file and what went wrong with it.
    virtual QString describe(Status status) const = 0;
};

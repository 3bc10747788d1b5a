#pragma once

#include <QString>

#include <optional>

// The per-user store of named text values, one flat section of keys.
class Settings
{
public:
    enum class Status { Ok, Unreadable, Unparsable, Unwritable };

    virtual ~Settings() = default;

    // The stored text for key, or nothing when the key is absent or the store unreadable.
    virtual std::optional<QString> read(const QString& key) = 0;
    // Stores the text and makes it durable before returning.
    virtual Status write(const QString& key, const QString& value) = 0;
    // How the last read or write went.
    virtual Status lastStatus() const = 0;
    // A sentence for the user naming the backing file and what went wrong with it.
    virtual QString describe(Status status) const = 0;
};

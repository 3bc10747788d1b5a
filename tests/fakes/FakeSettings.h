/*
 * Keeps settings in a hash and logs each write as key=value, so a test can check both the final
 * values and their order. Every write lands in memory, whatever status nextStatus makes it report.
 */
#pragma once

#include "platform/Settings.h"

#include <QHash>
#include <QStringList>

// Settings in memory; remembers the order of writes.
class FakeSettings final : public Settings
{
public:
    QHash<QString, QString> values;
    QStringList writes; // "key=value" in order
    Status nextStatus = Status::Ok;

    std::optional<QString> read(const QString& key) override
    {
        const auto found = values.constFind(key);
        return found == values.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    Status write(const QString& key, const QString& value) override
    {
        values.insert(key, value);
        writes.append(key + QLatin1Char('=') + value);
        return nextStatus;
    }
    // Each pair is stored and logged in list order; a key given twice keeps its later value.
    Status writeMany(const QList<std::pair<QString, QString>>& many) override
    {
        for (const auto& [key, value] : many) {
            values.insert(key, value);
            writes.append(key + QLatin1Char('=') + value);
        }
        return nextStatus;
    }
    Status lastStatus() const override { return nextStatus; }
    // Gives only the status's number, enough for a test to match.
    QString describe(Status status) const override
    {
        return QStringLiteral("settings status %1").arg(static_cast<int>(status));
    }
};

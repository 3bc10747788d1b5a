#pragma once

#include "platform/Autostart.h"

#include <QStringList>

class FakeAutostart final : public Autostart
{
public:
    QStringList calls;   // "enable PATH", "disable PATH"
    bool refuse = false; // every call fails, as with an unwritable autostart folder
    bool enable(const QString& program) override
    {
        calls.append(QStringLiteral("enable ") + program);
        return !refuse;
    }
    bool disable(const QString& program) override
    {
        calls.append(QStringLiteral("disable ") + program);
        return !refuse;
    }
};

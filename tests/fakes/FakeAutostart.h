#pragma once

#include "platform/Autostart.h"

#include <QStringList>

class FakeAutostart final : public Autostart
{
public:
    QStringList calls; // "enable PATH", "disable PATH"
    bool enable(const QString& program) override
    {
        calls.append(QStringLiteral("enable ") + program);
        return true;
    }
    bool disable(const QString& program) override
    {
        calls.append(QStringLiteral("disable ") + program);
        return true;
    }
};

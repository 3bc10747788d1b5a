/*
 * Records each folder it is asked to open and always reports success.
 */
#pragma once

#include "platform/Shell.h"

#include <QStringList>

class FakeShell final : public Shell
{
public:
    QStringList opened;
    bool openFolder(const QString& folder) override
    {
        opened.append(folder);
        return true;
    }
};

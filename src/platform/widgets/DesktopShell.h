#pragma once

#include "platform/Shell.h"

// Opens folders with the desktop's file manager through a file URL; no shell, no command string.
class DesktopShell final : public Shell
{
public:
    bool openFolder(const QString& folder) override;
};

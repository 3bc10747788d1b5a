#pragma once

#include <QString>

// The desktop shell: hands folders to the user's file manager.
class Shell
{
public:
    virtual ~Shell() = default;

    // Opens the folder in the file manager; false when nothing could open it.
    virtual bool openFolder(const QString& folder) = 0;
};

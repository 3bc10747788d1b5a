#pragma once

#include <QString>

// Starting the program with the user's session.
class Autostart
{
public:
    virtual ~Autostart() = default;

    // Registers program (its full path) to start with the session; false when it could not.
    virtual bool enable(const QString& program) = 0;
    // Removes the registration of program; removing one that isn't there is harmless.
    virtual bool disable(const QString& program) = 0;
};

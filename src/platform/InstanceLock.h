#pragma once

#include <QString>

// Whether another copy of the program already runs for this user.
class InstanceLock
{
public:
    virtual ~InstanceLock() = default;

    // Takes the per-user lock for the life of the process; false when another copy holds it,
    // or when it cannot be taken at all (problem() says why).
    virtual bool acquire() = 0;
    // Why the last acquire() failed though no copy that runs holds the lock (a stray lock
    // file, no folder of the user's alone to keep it in); empty when a running copy holds it.
    virtual QString problem() const = 0;
    // Lets go of the lock before the process ends.
    virtual void release() = 0;
};

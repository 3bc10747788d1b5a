#pragma once

// Whether another copy of the program already runs for this user.
class InstanceLock
{
public:
    virtual ~InstanceLock() = default;

    // Takes the per-user lock for the life of the process; false when another copy holds it.
    virtual bool acquire() = 0;
    // Lets go of the lock before the process ends.
    virtual void release() = 0;
};

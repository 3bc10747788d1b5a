#pragma once

#include "platform/InstanceLock.h"

class FakeInstanceLock final : public InstanceLock
{
public:
    bool held = false; // another copy holds it
    int asked = 0;
    bool acquire() override
    {
        ++asked;
        return !held;
    }
    void release() override { released = true; }
    QString problem() const override { return why; }
    bool released = false;
    QString why; // with held: the lock is not a running copy's, and cannot be taken
};

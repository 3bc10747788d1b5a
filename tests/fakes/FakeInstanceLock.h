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
    bool released = false;
};

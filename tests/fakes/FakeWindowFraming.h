#pragma once

#include "platform/WindowFraming.h"

// A window system that tells no framings, as on the offscreen platform: a window keeps the
// place it is first given.
class FakeWindowFraming final : public WindowFraming
{
public:
    bool available() const override { return false; }
    Framing framing(quintptr /*window*/) const override { return {}; }
    void watch(quintptr /*window*/, std::function<void()> /*changed*/) override {}
};

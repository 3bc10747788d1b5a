#pragma once

#include "platform/Failure.h"

#include <QString>

#include <functional>

// What a step that should fail reports; empty when it did not fail.
inline QString failureOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const Failure& failure) {
        return failure.description();
    }
    return {};
}

#pragma once

#include <functional>

// Lets events through until `done` holds, looking every few milliseconds, for `limitMs` at
// most: for a state another process brings about (a window manager, a tray host), which no
// signal tells. Whether it holds in the end.
bool waitUntil(const std::function<bool()>& done, int limitMs);

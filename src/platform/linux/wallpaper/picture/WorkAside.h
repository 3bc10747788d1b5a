#pragma once

#include <functional>

// Runs `work` and returns once it is done, throwing what it threw. Called on the thread of the
// QCoreApplication, the window's, it runs on a thread of its own while the window's goes on
// handling events, in an event loop of its own: a picture of many megabytes is decoded while
// the window still redraws, its timers fire and its buttons take clicks. Called elsewhere, or
// without an application, it runs on the caller's thread.
void runAside(const std::function<void()>& work);

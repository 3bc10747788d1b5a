/*
 * Polls the condition every 50 ms from a local event loop, which keeps events flowing, until the
 * condition holds or the limit passes.
 */
#include "platform/WaitUntil.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

bool waitUntil(const std::function<bool()>& done, int limitMs)
{
    constexpr int kLookEveryMs = 50;
    if (done())
        return true;
    QElapsedTimer waited;
    waited.start();
    QEventLoop wait;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &wait, [&] {
        if (done() || waited.hasExpired(limitMs))
            wait.quit();
    });
    look.start(kLookEveryMs);
    wait.exec();
    // Asked once more after the loop, so a condition that came true as the limit ran out still
    // returns true.
    return done();
}

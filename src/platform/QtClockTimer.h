/*
 * Passes each ClockTimer call straight to one QTimer, so its timing and callbacks follow the event
 * loop of the thread that owns it.
 */
#pragma once

#include "platform/Clock.h"

#include <QTimer>

// A clock timer on the event loop's own time.
class QtClockTimer final : public ClockTimer
{
public:
    QtClockTimer(std::function<void()> timeout, bool singleShot);

    void setInterval(int milliseconds) override { m_timer.setInterval(milliseconds); }
    int interval() const override { return m_timer.interval(); }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

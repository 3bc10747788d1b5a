/*
 * Gives the Clock interface local and UTC wall-clock time, milliseconds since construction, and
 * Qt-based timers.
 */
#pragma once

#include "platform/Clock.h"
#include "platform/QtClockTimer.h"

#include <QElapsedTimer>

class SystemClock final : public Clock
{
public:
    // Started here, so monotonic() counts from when this clock was made.
    SystemClock() { m_monotonic.start(); }

    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QDateTime nowUtc() const override { return QDateTime::currentDateTimeUtc(); }
    qint64 monotonic() const override { return m_monotonic.elapsed(); }
    std::unique_ptr<ClockTimer> timer(std::function<void()> timeout, bool singleShot) override
    {
        return std::make_unique<QtClockTimer>(std::move(timeout), singleShot);
    }

private:
    QElapsedTimer m_monotonic; // a monotonic clock where the system has one, as Linux does
};

#pragma once

#include "platform/Clock.h"

#include <algorithm>
#include <limits>
#include <vector>

// A clock the test sets and moves. Its timers wait on its own time: advance() moves the time
// and leaves them be (the test ticks by hand), elapse() lets the time pass and fires each timer
// that falls due on the way, at its moment, in order.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 9), QTime(9, 0, 0)))
        : m_now(std::move(start))
    {
    }
    ~FakeClock() override
    {
        for (Timer* timer : m_timers)
            timer->m_clock = nullptr;
    }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    QDateTime now() const override
    {
        ++localReadings;
        return m_now;
    }
    QDateTime nowUtc() const override { return m_now.toUTC(); }
    qint64 monotonic() const override { return m_monotonic; }
    std::unique_ptr<ClockTimer> timer(std::function<void()> timeout, bool singleShot) override
    {
        return std::make_unique<Timer>(*this, std::move(timeout), singleShot);
    }

    // The wall clock alone jumps, as when the user or the network sets it.
    void set(const QDateTime& when) { m_now = when; }
    // Both clocks move on; no timer fires.
    void advance(qint64 milliseconds)
    {
        m_now = m_now.addMSecs(milliseconds);
        m_monotonic += milliseconds;
    }
    // Time passes: each timer due within it fires at its moment, the earliest first.
    void elapse(qint64 milliseconds)
    {
        const qint64 end = m_monotonic + milliseconds;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* timer : m_timers) {
                if (timer->m_active && timer->m_due <= end && (!next || timer->m_due < next->m_due))
                    next = timer;
            }
            if (!next)
                break;
            advance(std::max<qint64>(0, next->m_due - m_monotonic)); // overdue: at once
            if (next->m_singleShot)
                next->m_active = false;
            else
                next->m_due = m_monotonic + std::max(next->m_interval, 1);
            next->m_timeout();
        }
        advance(end - m_monotonic);
    }
    // The active timers.
    int activeTimers() const
    {
        return static_cast<int>(
            std::count_if(m_timers.begin(), m_timers.end(), [](Timer* t) { return t->m_active; }));
    }

    // How often the local time was read (now()).
    mutable int localReadings = 0;

private:
    class Timer final : public ClockTimer
    {
    public:
        Timer(FakeClock& clock, std::function<void()> timeout, bool singleShot)
            : m_clock(&clock), m_timeout(std::move(timeout)), m_singleShot(singleShot)
        {
            clock.m_timers.push_back(this);
        }
        ~Timer() override
        {
            if (m_clock)
                std::erase(m_clock->m_timers, this);
        }
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;

        void setInterval(int milliseconds) override { m_interval = milliseconds; }
        int interval() const override { return m_interval; }
        void start() override
        {
            m_active = m_clock != nullptr;
            if (m_clock)
                m_due = m_clock->m_monotonic + m_interval;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }

        FakeClock* m_clock;
        std::function<void()> m_timeout;
        bool m_singleShot;
        int m_interval = 0;
        bool m_active = false;
        qint64 m_due = std::numeric_limits<qint64>::max();
    };

    QDateTime m_now;
    qint64 m_monotonic = 0;
    std::vector<Timer*> m_timers;
};

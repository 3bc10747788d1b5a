#pragma once

#include "platform/Clock.h"

// A clock the test sets and moves.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 9), QTime(9, 0, 0)))
        : m_now(std::move(start))
    {
    }
    QDateTime now() const override
    {
        ++localReadings;
        return m_now;
    }
    QDateTime nowUtc() const override { return m_now.toUTC(); }
    void set(const QDateTime& when) { m_now = when; }
    void advance(qint64 milliseconds) { m_now = m_now.addMSecs(milliseconds); }

    // How often the local time was read (now()).
    mutable int localReadings = 0;

private:
    QDateTime m_now;
};

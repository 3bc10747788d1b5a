#pragma once

#include <QDateTime>

// Wall-clock time, so schedules can be tested with a clock the test moves.
class Clock
{
public:
    virtual ~Clock() = default;

    // The present local date and time, to the millisecond.
    virtual QDateTime now() const = 0;
    // The present moment in UTC. Cheaper than now() where no local time is needed: glibc checks
    // the time zone file (stat /etc/localtime) at every local reading.
    virtual QDateTime nowUtc() const { return now().toUTC(); }

    // Seconds since local midnight.
    int secondsSinceMidnight() const { return now().time().msecsSinceStartOfDay() / 1000; }
    // Today's day of the week, Sunday = 1 ... Saturday = 7.
    int weekday() const { return now().date().dayOfWeek() % 7 + 1; }
};

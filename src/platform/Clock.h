#pragma once

#include <QDateTime>

// Wall-clock time, so schedules can be tested with a clock the test moves.
class Clock
{
public:
    virtual ~Clock() = default;

    // The present local date and time, to the millisecond.
    virtual QDateTime now() const = 0;

    // Seconds since local midnight.
    int secondsSinceMidnight() const { return now().time().msecsSinceStartOfDay() / 1000; }
    // Today's day of the week, Sunday = 1 ... Saturday = 7.
    int weekday() const { return now().date().dayOfWeek() % 7 + 1; }
};

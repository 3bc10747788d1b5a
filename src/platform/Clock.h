#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

// A timer that runs on a clock's time, made by that clock: it calls back once its interval has
// passed, and again after each further interval unless it is a single shot.
class ClockTimer
{
public:
    virtual ~ClockTimer() = default;

    virtual void setInterval(int milliseconds) = 0;
    virtual int interval() const = 0;
    // Runs from now with the interval set; a running timer starts over.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Every source of time switching reads: the wall clock, a clock that only runs forward, and
// the timers that wait on it, so schedules can be tested with a clock the test moves.
class Clock
{
public:
    virtual ~Clock() = default;

    // The present local date and time, to the millisecond.
    virtual QDateTime now() const = 0;
    // The present moment in UTC. Cheaper than now() where no local time is needed: glibc checks
    // the time zone file (stat /etc/localtime) at every local reading.
    virtual QDateTime nowUtc() const { return now().toUTC(); }
    // Milliseconds since some fixed moment, unmoved by changes to the wall clock.
    virtual qint64 monotonic() const = 0;
    // A stopped timer on this clock that calls timeout when it is due; it keeps to the
    // millisecond, as a coarse timer may be 5% late: minutes on an hour.
    virtual std::unique_ptr<ClockTimer> timer(std::function<void()> timeout, bool singleShot) = 0;

    // Seconds since local midnight.
    int secondsSinceMidnight() const { return now().time().msecsSinceStartOfDay() / 1000; }
};

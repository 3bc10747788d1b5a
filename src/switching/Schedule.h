#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

// The arithmetic of the schedule, free of any control.
namespace Schedule {

// HH:MM:SS of (|seconds| mod 86400): whole days are dropped.
QString FormatCountdown(qint64 seconds);
// HH:MM:SS of 0 ... 99 hours, whole days kept: the daily countdown, a day and more only when
// the clock went back (an hour longer on the day daylight saving ends, or set back across a
// time that fired).
QString FormatDailyCountdown(qint64 seconds);

// The times of day below are read on the wall clock of the zone the given moments carry (the
// system's local time, or a QTimeZone), and compared as moments, whatever the clock shows.

// The moment the chosen time of day names on a day: in a daylight-saving gap (the clock
// jumping over it) the first moment after the gap; in an overlap (the clock going back over
// it) its first occurrence. `like` gives the zone. Invalid for an invalid time.
QDateTime momentOn(const QDate& day, const QTime& chosen, const QDateTime& like);

// The first moment of the chosen time (on the chosen weekday, 0 = Sunday, or any day) at or
// after now, counted to the second, leaving out `fired`, a moment that already fired.
QDateTime nextMoment(const QDateTime& now, const QTime& chosen, std::optional<int> dayIndex,
                     const QDateTime& fired = QDateTime());

// Seconds from now to the chosen time of day, today or, once it has passed (or fired),
// tomorrow: the seconds that really pass until it fires, across a change of the clock too.
int SecondsUntilChosenTime(const QDateTime& now, const QTime& chosen,
                           const QDateTime& fired = QDateTime());

// Seconds from now to the next time the chosen weekday (0 = Sunday) and time occur together;
// a week ahead when that is today and the time has passed (or fired).
qint64 secondsUntilWeekly(const QDateTime& now, int dayIndex, const QTime& chosen,
                          const QDateTime& fired = QDateTime());

// The last moment of the chosen time of day, on any day (or only on the given weekday,
// 0 = Sunday), after the previous tick and at or before this one, other than `fired`; invalid
// when there is none. A late tick or a sleep across the moment still finds it, no moment is
// found twice, and a clock set back across a moment that fired does not find it again.
QDateTime dueMoment(const QDateTime& previousTick, const QDateTime& thisTick, const QTime& chosen,
                    std::optional<int> dayIndex = std::nullopt,
                    const QDateTime& fired = QDateTime());

// True when dueMoment() finds one.
bool dueBetween(const QDateTime& previousTick, const QDateTime& thisTick, const QTime& chosen,
                std::optional<int> dayIndex = std::nullopt);

// A box of the interval as a number, in the C locale or the user's ("1.5", "1,5").
std::optional<double> readNumber(const QString& text);

// The English day name of the list, "Sunday" ... "Saturday", for 0 ... 6.
QString dayName(int dayIndex);

// The time picker's value as the settings file keeps it: "h:mm:ss AP", English AM/PM.
QString timeToText(const QTime& time);
// Reads that form back, and also "hh:mm:ss AP" and 24-hour "HH:mm:ss".
std::optional<QTime> timeFromText(const QString& text);

} // namespace Schedule

#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

// The arithmetic of the schedule, free of any control.
namespace Schedule {

// HH:MM:SS of (|seconds| mod 86400): whole days are dropped.
QString FormatCountdown(qint64 seconds);

// Seconds from now to the chosen time of day, today or, once it has passed, tomorrow
// (0 ... 86399).
int SecondsUntilChosenTime(const QDateTime& now, const QTime& chosen);

// Seconds from now to the next time the chosen weekday (0 = Sunday) and time occur together;
// a week ahead when that is today and the time has passed.
qint64 secondsUntilWeekly(const QDateTime& now, int dayIndex, const QTime& chosen);

// True when the chosen time of day, on any day (or only on the given weekday, 0 = Sunday),
// lies after the previous tick and at or before this one. A late tick or a sleep across
// the moment still finds it, and no moment is found twice.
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

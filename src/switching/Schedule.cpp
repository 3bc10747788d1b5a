#include "Schedule.h"

#include <QLocale>

#include <algorithm>
#include <cstdlib>

namespace Schedule {

QString FormatCountdown(qint64 seconds)
{
    // The remainder first: the size of the most negative qint64 is no qint64.
    const qint64 inDay = std::llabs(seconds % 86400);
    return QStringLiteral("%1:%2:%3")
        .arg(inDay / 3600, 2, 10, QLatin1Char('0'))
        .arg(inDay / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(inDay % 60, 2, 10, QLatin1Char('0'));
}

QString FormatDailyCountdown(qint64 seconds)
{
    const qint64 shown = std::clamp<qint64>(seconds, 0, 100 * 3600 - 1);
    return QStringLiteral("%1:%2")
        .arg(shown / 3600, 2, 10, QLatin1Char('0'))
        .arg(FormatCountdown(shown).mid(3));
}

namespace {
constexpr qint64 kDayMs = 86400000;

// Whole seconds between two moments, rounded towards the past as a clock reads them.
qint64 wholeSeconds(const QDateTime& from, const QDateTime& to)
{
    const qint64 ms = from.msecsTo(to);
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

// The moment ms after the epoch, in the zone of `like`.
QDateTime at(qint64 ms, const QDateTime& like)
{
    QDateTime moment = like;
    moment.setMSecsSinceEpoch(ms);
    return moment;
}

// The zone's distance from UTC at a moment, in milliseconds.
qint64 offsetAt(qint64 ms, const QDateTime& like)
{
    return qint64(at(ms, like).offsetFromUtc()) * 1000;
}

QDateTime truncatedToSecond(const QDateTime& moment)
{
    // Offsets from UTC are whole seconds: the wall clock's second starts with UTC's.
    const qint64 ms = moment.toMSecsSinceEpoch();
    return at(ms - (ms % 1000 + 1000) % 1000, moment);
}

bool onDay(const QDate& day, std::optional<int> dayIndex)
{
    return !dayIndex || day.dayOfWeek() % 7 == *dayIndex;
}
} // namespace

QDateTime momentOn(const QDate& day, const QTime& chosen, const QDateTime& like)
{
    if (!day.isValid() || !chosen.isValid() || !like.isValid())
        return QDateTime();
    // The wall clock's reading as if it were UTC; the moments that show it are that less the
    // zone's offset then. Offsets change at most once around a day.
    const qint64 wall = QDateTime(day, chosen, Qt::UTC).toMSecsSinceEpoch();
    const qint64 before = offsetAt(wall - kDayMs, like);
    const qint64 after = offsetAt(wall + kDayMs, like);
    std::optional<qint64> first;
    for (const qint64 offset : {before, after}) {
        const qint64 ms = wall - offset;
        if (offsetAt(ms, like) == offset && (!first || ms < *first))
            first = ms;
    }
    if (first)
        return at(*first, like);
    // In a gap: the first moment whose wall clock reads the chosen time or later, which is
    // the moment the clock jumps.
    qint64 low = wall - std::max(before, after);  // reads earlier
    qint64 high = wall - std::min(before, after); // reads later
    while (high - low > 1) {
        const qint64 middle = low + (high - low) / 2;
        if (middle + offsetAt(middle, like) >= wall)
            high = middle;
        else
            low = middle;
    }
    return at(high, like);
}

QDateTime nextMoment(const QDateTime& now, const QTime& chosen, std::optional<int> dayIndex,
                     const QDateTime& fired)
{
    if (!chosen.isValid() || !now.isValid())
        return QDateTime();
    const QDateTime present = truncatedToSecond(now);
    // A day early too: a moment moved on by a gap may fall on the day after its own.
    for (QDate day = present.date().addDays(-1); day <= present.date().addDays(8);
         day = day.addDays(1)) {
        if (!onDay(day, dayIndex))
            continue;
        QDateTime moment = momentOn(day, chosen, present);
        if (moment >= present && moment != fired)
            return moment;
    }
    return QDateTime();
}

int SecondsUntilChosenTime(const QDateTime& now, const QTime& chosen, const QDateTime& fired)
{
    const QDateTime next = nextMoment(now, chosen, std::nullopt, fired);
    return next.isValid() ? static_cast<int>(wholeSeconds(truncatedToSecond(now), next)) : 0;
}

qint64 secondsUntilWeekly(const QDateTime& now, int dayIndex, const QTime& chosen,
                          const QDateTime& fired)
{
    const QDateTime next = nextMoment(now, chosen, dayIndex, fired);
    return next.isValid() ? wholeSeconds(truncatedToSecond(now), next) : 0;
}

QDateTime dueMoment(const QDateTime& previousTick, const QDateTime& thisTick, const QTime& chosen,
                    std::optional<int> dayIndex, const QDateTime& fired)
{
    if (!chosen.isValid() || !(previousTick < thisTick))
        return QDateTime();
    // Looking back a week covers every weekday; a longer sleep still counts as once.
    const QDate from = at(previousTick.toMSecsSinceEpoch(), thisTick).date();
    QDateTime due;
    for (QDate day = std::max(from, thisTick.date().addDays(-8)).addDays(-1);
         day <= thisTick.date(); day = day.addDays(1)) {
        if (!onDay(day, dayIndex))
            continue;
        const QDateTime moment = momentOn(day, chosen, thisTick);
        if (previousTick < moment && moment <= thisTick && moment != fired)
            due = moment;
    }
    return due;
}

bool dueBetween(const QDateTime& previousTick, const QDateTime& thisTick, const QTime& chosen,
                std::optional<int> dayIndex)
{
    return dueMoment(previousTick, thisTick, chosen, dayIndex).isValid();
}

std::optional<double> readNumber(const QString& text)
{
    // The C locale reads plain numbers only: "1,125" is a German's 1.125, not 1125.
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = plain.toDouble(text.trimmed(), &ok);
    if (!ok)
        value = QLocale().toDouble(text.trimmed(), &ok); // the user's own number format
    if (!ok)
        return std::nullopt;
    return value;
}

QString dayName(int dayIndex)
{
    static const char* const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    return dayIndex >= 0 && dayIndex < 7 ? QString::fromLatin1(names[dayIndex]) : QString();
}

QString timeToText(const QTime& time)
{
    return QLocale::c().toString(time, QStringLiteral("h:mm:ss AP"));
}

std::optional<QTime> timeFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const QString& format : {QStringLiteral("h:mm:ss AP"), QStringLiteral("hh:mm:ss AP"),
                                  QStringLiteral("H:mm:ss"), QStringLiteral("HH:mm:ss")}) {
        const QTime time = QLocale::c().toTime(trimmed, format);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

} // namespace Schedule

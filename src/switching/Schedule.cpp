#include "Schedule.h"

#include <QLocale>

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

namespace {
// Whole seconds between two moments, rounded towards the past as a clock reads them.
qint64 wholeSeconds(const QDateTime& from, const QDateTime& to)
{
    const qint64 ms = from.msecsTo(to);
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

QDateTime truncatedToSecond(const QDateTime& moment)
{
    const QTime t = moment.time();
    return QDateTime(moment.date(), QTime(t.hour(), t.minute(), t.second()));
}
} // namespace

int SecondsUntilChosenTime(const QDateTime& now, const QTime& chosen)
{
    const QDateTime present = truncatedToSecond(now);
    const QDateTime today(present.date(), chosen);
    qint64 seconds = wholeSeconds(present, today);
    if (seconds < 0)
        seconds = wholeSeconds(present, QDateTime(present.date().addDays(1), chosen));
    return static_cast<int>(seconds);
}

qint64 secondsUntilWeekly(const QDateTime& now, int dayIndex, const QTime& chosen)
{
    const QDateTime present = truncatedToSecond(now);
    const int today = present.date().dayOfWeek() % 7 + 1; // Sunday = 1 ... Saturday = 7
    int d = (dayIndex + 1) - today;
    if (d < 0)
        d += 7;
    if (d == 0 && chosen < present.time())
        d = 7;
    return wholeSeconds(present, QDateTime(present.date().addDays(d), chosen));
}

bool dueBetween(const QDateTime& previousTick, const QDateTime& thisTick, const QTime& chosen,
                std::optional<int> dayIndex)
{
    if (!chosen.isValid() || !(previousTick < thisTick))
        return false;
    // Looking back a week covers every weekday; a longer sleep still counts as once.
    QDate day = std::max(previousTick.date(), thisTick.date().addDays(-8));
    for (; day <= thisTick.date(); day = day.addDays(1)) {
        if (dayIndex && day.dayOfWeek() % 7 != *dayIndex)
            continue;
        const QDateTime moment(day, chosen);
        if (previousTick < moment && moment <= thisTick)
            return true;
    }
    return false;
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

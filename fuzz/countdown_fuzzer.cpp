// The countdown shown once a second (Schedule::FormatCountdown), for any number of seconds.
// The input is a number as text ("86399", "-5") or, when it is not one, up to eight bytes of
// a 64-bit number.
#include "FuzzCheck.h"
#include "switching/Schedule.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace {
qint64 secondsOf(const std::uint8_t* data, std::size_t size)
{
    bool ok = false;
    const qint64 written =
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
            .toLongLong(&ok);
    return ok ? written : fuzz::integer<qint64>(data, size);
}

[[noreturn]] void fail(const char* property, qint64 seconds, const QString& shown)
{
    fuzz::fail(property, QStringLiteral("FormatCountdown(%1) = %2")
                             .arg(seconds)
                             .arg(QString::fromLatin1(fuzz::shown(shown))));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const qint64 seconds = secondsOf(data, size);
    const QString shown = Schedule::FormatCountdown(seconds);

    // Exactly HH:MM:SS, each part in its range.
    if (shown.size() != 8 || shown[2] != QLatin1Char(':') || shown[5] != QLatin1Char(':'))
        fail("the countdown is HH:MM:SS", seconds, shown);
    for (const int at : {0, 1, 3, 4, 6, 7}) {
        if (!shown[at].isDigit() || shown[at].unicode() > u'9')
            fail("the countdown is HH:MM:SS", seconds, shown);
    }
    const int hours = QStringView(shown).mid(0, 2).toInt();
    const int minutes = QStringView(shown).mid(3, 2).toInt();
    const int secondsShown = QStringView(shown).mid(6, 2).toInt();
    if (hours > 23 || minutes > 59 || secondsShown > 59)
        fail("hours below 24, minutes and seconds below 60", seconds, shown);

    // What it shows is the size of the number of seconds with whole days dropped, counted
    // without the sign (the size of the most negative qint64 is no qint64).
    const std::uint64_t size64 =
        seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
    const int inDay = hours * 3600 + minutes * 60 + secondsShown;
    if (static_cast<std::uint64_t>(inDay) != size64 % 86400)
        fail("the countdown shows the seconds left in the day", seconds, shown);

    // The same a whole day later, and for the same number counted down.
    if (seconds < std::numeric_limits<qint64>::max() - 86400 &&
        seconds > std::numeric_limits<qint64>::min() + 86400) {
        const qint64 dayLater = seconds >= 0 ? seconds + 86400 : seconds - 86400;
        if (Schedule::FormatCountdown(dayLater) != shown)
            fail("whole days are dropped", seconds, shown);
        if (Schedule::FormatCountdown(-seconds) != shown)
            fail("the sign is dropped", seconds, shown);
    }
    return 0;
}

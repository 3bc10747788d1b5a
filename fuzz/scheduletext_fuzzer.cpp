// The schedule's texts: the interval boxes' numbers (readNumber) in the C locale and the
// user's, the stored weekly time (timeFromText, timeToText) and the day names.
#include "FuzzCheck.h"
#include "switching/Schedule.h"

#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QTime>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

using fuzz::check;

namespace {
QString padded(const QString& text)
{
    return QStringLiteral(" \t") + text + QStringLiteral("\r\n ");
}

bool sameNumber(std::optional<double> a, std::optional<double> b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return *a == *b || (std::isnan(*a) && std::isnan(*b));
}

// The user's locales tried: the C locale, and ones whose decimal separator is a comma or whose
// group separator is not one the C locale knows.
const QLocale userLocales[] = {
    QLocale::c(),
    QLocale(QLocale::German, QLocale::Germany),
    QLocale(QLocale::French, QLocale::France),
    QLocale(QLocale::English, QLocale::UnitedStates),
    QLocale(QLocale::German, QLocale::Switzerland),
};

void checkNumbers(const QString& text, const QLocale& user)
{
    QLocale::setDefault(user);
    const std::optional<double> number = Schedule::readNumber(text);
    check(sameNumber(Schedule::readNumber(padded(text)), number),
          "blanks around a number change nothing", text);
    if (number && std::isfinite(*number)) {
        check(Schedule::readNumber(QString::number(*number, 'g', 17)) == number,
              "a number read, written out in C, reads back", text);
    }
    // A number as the user writes it, without group separators, means what it means in the
    // user's locale; the C locale goes first only for what is a plain number there too.
    QLocale plainC = QLocale::c();
    plainC.setNumberOptions(QLocale::RejectGroupSeparator);
    QLocale plainUser = user;
    plainUser.setNumberOptions(QLocale::RejectGroupSeparator);
    bool inC = false;
    bool inUser = false;
    plainC.toDouble(text.trimmed(), &inC);
    const double meant = plainUser.toDouble(text.trimmed(), &inUser);
    if (inUser && !inC && !sameNumber(number, meant)) {
        fuzz::fail(
            "a number in the user's locale reads as it means there",
            QStringLiteral("input %1 in %2 means %3, read as %4")
                .arg(QString::fromLatin1(fuzz::shown(text)), user.name(),
                     QString::number(meant, 'g', 17),
                     number ? QString::number(*number, 'g', 17) : QStringLiteral("nothing")));
    }
    QLocale::setDefault(QLocale::c());
}

void checkTimes(const QString& text, const std::uint8_t* data, std::size_t size)
{
    static const QRegularExpression stored(
        QStringLiteral("^(1[0-2]|[1-9]):[0-5]\\d:[0-5]\\d [AP]M$"));
    const std::optional<QTime> time = Schedule::timeFromText(text);
    if (time) {
        check(time->isValid() && time->msec() == 0, "a time read is a valid whole second", text);
        const QString written = Schedule::timeToText(*time);
        check(stored.match(written).hasMatch(), "a time is written as h:mm:ss AM/PM", written);
        check(Schedule::timeFromText(written) == time, "a time read, written out, reads back",
              text);
        check(Schedule::timeFromText(time->toString(QStringLiteral("HH:mm:ss"))) == time,
              "a time read reads back from 24-hour text", text);
    }
    check(Schedule::timeFromText(padded(text)) == time, "blanks around a time change nothing",
          text);

    // Any time of day is written in a form that reads back, to the second.
    const auto ms = fuzz::integer<std::uint32_t>(data, size) % (24U * 3600U * 1000U);
    const QTime any = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    const QTime toTheSecond(any.hour(), any.minute(), any.second());
    const QString written = Schedule::timeToText(any);
    check(stored.match(written).hasMatch(), "a time is written as h:mm:ss AM/PM", written);
    check(Schedule::timeFromText(written) == toTheSecond, "any time written reads back", written);
}

void checkDayNames(const std::uint8_t* data, std::size_t size)
{
    const auto index = fuzz::integer<std::int32_t>(data, size);
    const QString name = Schedule::dayName(index);
    const QString shownIndex = QString::number(index);
    if (index >= 0 && index < 7) {
        // QLocale numbers the days from Monday = 1 to Sunday = 7.
        check(name == QLocale::c().dayName(index == 0 ? 7 : index),
              "day names are English, from Sunday = 0", shownIndex);
    } else {
        check(name.isEmpty(), "no day has an index outside 0 to 6", shownIndex);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Times, numbers and day names are short; longer inputs only make each run slower.
    if (size > 64)
        return 0;
    const QString text = fuzz::text(data, size);
    for (const QLocale& user : userLocales)
        checkNumbers(text, user);
    checkTimes(text, data, size);
    checkDayNames(data, size);
    return 0;
}

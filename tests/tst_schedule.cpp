/*
 * Checks the Schedule functions that format countdowns, find the seconds until a chosen time of
 * day or week, decide whether that time fell between two clock ticks, place a wall-clock time on a
 * given day in a zone, and read or write times and numbers as text. Each test is table-driven: a
 * _data function lists rows, and its partner fetches each row and compares the result of one call.
 * momentOfADay also checks that the moment found by momentOn agrees with dueBetween and
 * SecondsUntilChosenTime. The locale tests change the default QLocale and set it back to C.
 */
#include "switching/Schedule.h"

#include <QtTest>

#include <limits>

using namespace Schedule;

class TestSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatCountdown_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("90 s") << qint64(90) << "00:01:30";
        QTest::newRow("an hour") << qint64(3600) << "01:00:00";
        // 90000 seconds is 25 hours; the whole day is dropped, leaving 3600 seconds, shown as
        // 01:00:00.
        QTest::newRow("days are dropped") << qint64(90000) << "01:00:00";
        // -5 is shown as 5 seconds.
        QTest::newRow("negative shows its size") << qint64(-5) << "00:00:05";
        QTest::newRow("a second short of a day") << qint64(86399) << "23:59:59";
        // Its size, 2^63, is no qint64: still 55808 seconds past a whole number of days.
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "15:30:08";
        // 2^63 − 1 leaves 55807 seconds, one below the row above. 55808 splits into 15 h (54000),
        // 30 min (1800) and 8 s, so this row shows 15:30:07.
        QTest::newRow("most positive") << std::numeric_limits<qint64>::max() << "15:30:07";
    }
    void formatCountdown()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, shown);
        QCOMPARE(FormatCountdown(seconds), shown);
    }

    void dailyCountdown_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("a second short of a day") << qint64(86399) << "23:59:59";
        // The day the clock goes back, or set back across a time that fired.
        QTest::newRow("a day and an hour") << qint64(90000 - 1) << "24:59:59";
        // 86410 is 24 hours and 10 seconds.
        QTest::newRow("a day and ten seconds") << qint64(86410) << "24:00:10";
        // 1000000 seconds is over 277 hours, and the display stops at 99:59:59.
        QTest::newRow("more than shown") << qint64(1000000) << "99:59:59";
        // Negative counts show as zero, not by their size.
        QTest::newRow("negative") << qint64(-5) << "00:00:00";
    }
    void dailyCountdown()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, shown);
        QCOMPARE(FormatDailyCountdown(seconds), shown);
    }

    void secondsUntilChosenTime_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QTime>("chosen");
        QTest::addColumn<int>("seconds");
        // From 09:00 to 08:00 the next day is 23 hours, 82800 seconds.
        QTest::newRow("passed today: tomorrow") << QTime(9, 0) << QTime(8, 0) << 82800;
        QTest::newRow("later today") << QTime(8, 0) << QTime(9, 0) << 3600;
        QTest::newRow("this very second") << QTime(8, 0) << QTime(8, 0) << 0;
        // The 900 ms are dropped, so 07:59:59 to 08:00 counts as one second.
        QTest::newRow("milliseconds don't count") << QTime(7, 59, 59, 900) << QTime(8, 0) << 1;
        // One second past leaves a whole day less one second, 86399.
        QTest::newRow("just passed") << QTime(8, 0, 1) << QTime(8, 0) << 86399;
    }
    void secondsUntilChosenTime()
    {
        QFETCH(QTime, now);
        QFETCH(QTime, chosen);
        QFETCH(int, seconds);
        // The date is fixed; only the time of day varies between rows.
        QCOMPARE(SecondsUntilChosenTime(QDateTime(QDate(2026, 12, 9), now), chosen), seconds);
    }

    void weeklyCountdown_data()
    {
        // 2026-12-09 is a Wednesday; Friday is index 5.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("seconds");
        // Wednesday 09:00 to Friday 10:00 is two days and an hour: 2 × 86400 + 3600 = 176400.
        QTest::newRow("Wednesday 09:00")
            << QDateTime(QDate(2026, 12, 9), QTime(9, 0)) << qint64(2 * 86400 + 3600);
        // Five seconds past Friday's moment means waiting for the next Friday.
        QTest::newRow("Friday 10:00:05")
            << QDateTime(QDate(2026, 12, 11), QTime(10, 0, 5)) << qint64(7 * 86400 - 5);
        QTest::newRow("Friday 09:00")
            << QDateTime(QDate(2026, 12, 11), QTime(9, 0)) << qint64(3600);
        // Saturday 10:00 to the next Friday 10:00 is six days.
        QTest::newRow("Saturday 10:00")
            << QDateTime(QDate(2026, 12, 12), QTime(10, 0)) << qint64(6 * 86400);
        // On the moment itself it is due now, not a week on.
        QTest::newRow("Friday 09:59:59")
            << QDateTime(QDate(2026, 12, 11), QTime(9, 59, 59)) << qint64(1);
        QTest::newRow("Friday 10:00:00")
            << QDateTime(QDate(2026, 12, 11), QTime(10, 0)) << qint64(0);
        // The milliseconds past the moment are dropped, so it is still due now.
        QTest::newRow("Friday 10:00:00.900")
            << QDateTime(QDate(2026, 12, 11), QTime(10, 0, 0, 900)) << qint64(0);
        // A whole second past means a week less one second.
        QTest::newRow("Friday 10:00:01")
            << QDateTime(QDate(2026, 12, 11), QTime(10, 0, 1)) << qint64(7 * 86400 - 1);
    }
    void weeklyCountdown()
    {
        QFETCH(QDateTime, now);
        QFETCH(qint64, seconds);
        // Day 5 at 10:00 is Friday at ten.
        QCOMPARE(secondsUntilWeekly(now, 5, QTime(10, 0)), seconds);
    }

    void dueBetweenTicks_data()
    {
        QTest::addColumn<QDateTime>("previous");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("day"); // -1: daily
        QTest::addColumn<bool>("due");
        const QDate wednesday(2026, 12, 9);
        const QDate friday(2026, 12, 11);
        auto at = [](QDate d, int h, int m, int s, int ms = 0) {
            return QDateTime(d, QTime(h, m, s, ms));
        };
        // Across these rows, dueBetween is true when the moment is after previous and at or before
        // now. A day of -1 asks for the daily form.
        QTest::newRow("tick within the second")
            << at(wednesday, 9, 59, 59, 300) << at(wednesday, 10, 0, 0, 300) << -1 << true;
        QTest::newRow("the tick after")
            << at(wednesday, 10, 0, 0, 300) << at(wednesday, 10, 0, 1, 300) << -1 << false;
        // A late tick still catches the moment if the gap spans it.
        QTest::newRow("a late tick")
            << at(wednesday, 9, 59, 58) << at(wednesday, 10, 0, 4) << -1 << true;
        // The gap spans more than a day and Thursday's 10:00 lies inside it, so it is due.
        QTest::newRow("woken after a night's sleep")
            << at(wednesday, 22, 0, 0) << at(friday, 7, 0, 0) << -1 << true;
        QTest::newRow("well before")
            << at(wednesday, 9, 0, 0) << at(wednesday, 9, 0, 1) << -1 << false;
        // 10:00 on a Wednesday is not Friday's moment.
        QTest::newRow("weekly, other day")
            << at(wednesday, 9, 59, 59, 500) << at(wednesday, 10, 0, 0, 500) << 5 << false;
        QTest::newRow("weekly, the day")
            << at(friday, 9, 59, 59, 500) << at(friday, 10, 0, 0, 500) << 5 << true;
        // Friday 10:00 lies between Wednesday noon and Friday 11:00.
        QTest::newRow("weekly, slept through it")
            << at(wednesday, 12, 0, 0) << at(friday, 11, 0, 0) << 5 << true;
        // The moment belongs to the tick that reaches it exactly, never to the one after.
        QTest::newRow("tick a millisecond short")
            << at(wednesday, 9, 59, 59) << at(wednesday, 9, 59, 59, 999) << -1 << false;
        QTest::newRow("tick exactly on the moment")
            << at(wednesday, 9, 59, 59) << at(wednesday, 10, 0, 0) << -1 << true;
        QTest::newRow("previous tick a millisecond before")
            << at(wednesday, 9, 59, 59, 999) << at(wednesday, 10, 0, 0, 999) << -1 << true;
        QTest::newRow("previous tick exactly on the moment")
            << at(wednesday, 10, 0, 0) << at(wednesday, 10, 0, 1) << -1 << false;
        QTest::newRow("previous tick a millisecond after")
            << at(wednesday, 10, 0, 0, 1) << at(wednesday, 10, 0, 1, 1) << -1 << false;
        QTest::newRow("weekly, tick exactly on the moment")
            << at(friday, 9, 59, 59) << at(friday, 10, 0, 0) << 5 << true;
        QTest::newRow("weekly, previous tick exactly on the moment")
            << at(friday, 10, 0, 0) << at(friday, 10, 0, 1) << 5 << false;
        // With now earlier than previous, nothing lies between them, so it is not due.
        QTest::newRow("clock set back")
            << at(wednesday, 10, 0, 5) << at(wednesday, 9, 0, 0) << -1 << false;
    }
    void dueBetweenTicks()
    {
        QFETCH(QDateTime, previous);
        QFETCH(QDateTime, now);
        QFETCH(int, day);
        QFETCH(bool, due);
        // A negative day becomes std::nullopt, the daily form.
        QCOMPARE(dueBetween(previous, now, QTime(10, 0),
                            day < 0 ? std::nullopt : std::optional<int>(day)),
                 due);
    }

    // The moment a time of day names on the wall clock of a zone, on the days it changes.
    void momentOfADay_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("chosen");
        QTest::addColumn<QDateTime>("moment"); // in UTC
        // Expected moments are written in UTC, so the rows do not depend on the machine's zone.
        const auto utc = [](int mo, int d, int h, int mi) {
            return QDateTime(QDate(2025, mo, d), QTime(h, mi), Qt::UTC);
        };
        // Berlin's 02:00–03:00 does not exist on the spring change day. 02:30 is placed at 01:00
        // UTC, which Berlin shows as 03:00 summer time.
        QTest::newRow("Berlin, jumped over: when the clock lands")
            << QByteArray("Europe/Berlin") << QDate(2025, 3, 30) << QTime(2, 30)
            << utc(3, 30, 1, 0);
        // Still winter time, UTC+1, so 01:59:59 is 00:59:59 UTC.
        QTest::newRow("Berlin, before the jump")
            << QByteArray("Europe/Berlin") << QDate(2025, 3, 30) << QTime(1, 59, 59)
            << utc(3, 30, 0, 59).addSecs(59);
        // 03:00 summer time, UTC+2, is the same 01:00 UTC as the skipped 02:30 above.
        QTest::newRow("Berlin, after the jump")
            << QByteArray("Europe/Berlin") << QDate(2025, 3, 30) << QTime(3, 0) << utc(3, 30, 1, 0);
        // On the autumn change day 02:30 happens twice. The first one, still summer time (UTC+2),
        // is 00:30 UTC.
        QTest::newRow("Berlin, shown twice: the first")
            << QByteArray("Europe/Berlin") << QDate(2025, 10, 26) << QTime(2, 30)
            << utc(10, 26, 0, 30);
        // 03:00 winter time, UTC+1, is 02:00 UTC.
        QTest::newRow("Berlin, after going back")
            << QByteArray("Europe/Berlin") << QDate(2025, 10, 26) << QTime(3, 0)
            << utc(10, 26, 2, 0);
        // Lord Howe's clock moves only from UTC+10:30 to UTC+11, skipping 02:00–02:30. 02:15 lands
        // at 15:30 UTC the day before, which shows locally as 02:30.
        QTest::newRow("Lord Howe, jumped over by half an hour")
            << QByteArray("Australia/Lord_Howe") << QDate(2025, 10, 5) << QTime(2, 15)
            << utc(10, 4, 15, 30);
        // The first 01:45, still at UTC+11, is 14:45 UTC the day before.
        QTest::newRow("Lord Howe, shown twice: the first")
            << QByteArray("Australia/Lord_Howe") << QDate(2025, 4, 6) << QTime(1, 45)
            << utc(4, 5, 14, 45);
        // With no change, the wall-clock time is the moment.
        QTest::newRow("UTC") << QByteArray("UTC") << QDate(2025, 3, 30) << QTime(2, 30)
                             << utc(3, 30, 2, 30);
    }
    void momentOfADay()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(QTime, chosen);
        QFETCH(QDateTime, moment);
        // like supplies the zone, and found must keep that zone.
        const QDateTime like(QDate(2025, 1, 1), QTime(12, 0), QTimeZone(zone));
        const QDateTime found = momentOn(day, chosen, like);
        // Compared as instants, so the expected value being in UTC does not matter.
        QCOMPARE(found.toMSecsSinceEpoch(), moment.toMSecsSinceEpoch());
        QCOMPARE(found.timeZone(), like.timeZone());
        // A tick on it finds it due; the second after it, the countdown is at the next day's.
        const QDateTime tick = moment.toTimeZone(like.timeZone());
        QVERIFY(dueBetween(tick.addMSecs(-1), tick, chosen));
        // A tick exactly on the moment takes it, so the following tick does not take it again.
        QVERIFY(!dueBetween(tick, tick.addSecs(1), chosen));
        QCOMPARE(SecondsUntilChosenTime(tick.addMSecs(-1000), chosen), 1);
        // On change days the next day's moment is not 86400 seconds later. For Berlin's skipped
        // 02:30 the moment is 01:00 UTC and the next day's 02:30 is 00:30 UTC, so one second after
        // it the count is 84599.
        QCOMPARE(SecondsUntilChosenTime(tick.addSecs(1), chosen),
                 tick.addSecs(1).secsTo(momentOn(day.addDays(1), chosen, like)));
    }

    void weeklyTimeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time");
        QTest::newRow("morning") << "10:00:00 AM" << QTime(10, 0);
        // The hour may have one or two digits.
        QTest::newRow("evening, one-digit hour") << "9:05:07 PM" << QTime(21, 5, 7);
        QTest::newRow("two-digit hour") << "09:05:07 PM" << QTime(21, 5, 7);
        QTest::newRow("24-hour") << "21:05:07" << QTime(21, 5, 7);
        // 12 AM is midnight, 00:00.
        QTest::newRow("midnight") << "12:00:00 AM" << QTime(0, 0);
        QTest::newRow("not a time") << "teatime" << QTime();
        QTest::newRow("empty") << "" << QTime();
    }
    void weeklyTimeText()
    {
        QFETCH(QString, text);
        QFETCH(QTime, time);
        const std::optional<QTime> read = timeFromText(text);
        QCOMPARE(read.has_value(), time.isValid());
        if (read) {
            QCOMPARE(*read, time);
            // Writing and then reading gives the same time back.
            QCOMPARE(timeFromText(timeToText(*read)), read);
        }
    }

    void writtenInEnglishWhateverTheLocale()
    {
        // Under a German default, the text must stay English with AM/PM.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(timeToText(QTime(21, 5, 7)), QStringLiteral("9:05:07 PM"));
        QCOMPARE(dayName(5), QStringLiteral("Friday"));
        // Set back to C so that later tests run under the C locale.
        QLocale::setDefault(QLocale::c());
    }

    void intervalNumbers_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number"); // NaN: not a number
        const double none = qQNaN();
        QTest::newRow("whole") << "C"
                               << "30" << 30.0;
        QTest::newRow("C decimal") << "C"
                                   << "1.5" << 1.5;
        QTest::newRow("German decimal") << "de_DE"
                                        << "1,5" << 1.5;
        // A point is read as the decimal even under a locale whose decimal is a comma.
        QTest::newRow("C decimal in German") << "de_DE"
                                             << "1.5" << 1.5;
        // Three decimals after a comma are the user's decimal, not the C locale's thousands.
        QTest::newRow("German three decimals") << "de_DE"
                                               << "1,125" << 1.125;
        // Under French, 0,250 is a quarter.
        QTest::newRow("French three decimals") << "fr_FR"
                                               << "0,250" << 0.25;
        // Under en_US the comma groups thousands, so 1,500 is 1500.
        QTest::newRow("thousands where a comma groups") << "en_US"
                                                        << "1,500" << 1500.0;
        // Surrounding spaces are ignored.
        QTest::newRow("spaces") << "C"
                                << " 2 " << 2.0;
        QTest::newRow("empty") << "C"
                               << "" << none;
        QTest::newRow("word") << "C"
                              << "ten" << none;
    }
    void intervalNumbers()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(double, number);
        // readNumber goes by the default locale, so the row's locale is the default only for this
        // call.
        QLocale::setDefault(QLocale(locale));
        const std::optional<double> read = readNumber(text);
        // Set back before comparing, so a failing row leaves no other default locale for the rows
        // after it.
        QLocale::setDefault(QLocale::c());
        // NaN in the table means readNumber must give no value.
        QCOMPARE(read.has_value(), !qIsNaN(number));
        if (read)
            QCOMPARE(*read, number);
    }
};

QTEST_GUILESS_MAIN(TestSchedule)
#include "tst_schedule.moc"

/*
 * Checks the error reporter that turns a failure into a warning box. The tests cover the exact
 * message text, running guarded steps, holding back a cause that keeps recurring, keeping the
 * memory of past causes small, logging reports once the program is ending, and never opening one
 * box inside another. FakeDialogs records every box instead of showing it. Where timing matters, a
 * lambda over a local counter is passed as the reporter's clock, so a test moves time by changing
 * that counter.
 */
#include "FakeDialogs.h"
#include "core/ErrorReport.h"
#include "platform/Failure.h"

#include <QtTest>

class TestErrorReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textHasTheExactForm()
    {
        // The text is the description, CR LF, "in" and the location, "at line" and the step, then
        // two bare CRs (not CR LF pairs) before the support line and the support address constant.
        QCOMPARE(
            ErrorReport::text(locationIn("Form1.Timer1_Timer"), 6, QStringLiteral("Type mismatch")),
            QStringLiteral("Type mismatch\r\nin Pictavo2021/08/31.Form1.Timer1_Timer at line 6"
                           "\r\rPlease email screenshot of this message to ") +
                ErrorReport::kSupportAddress);
    }

    void failedStepIsReportedAndTheNextStepRuns()
    {
        FakeDialogs dialogs;
        ErrorReport errors(dialogs);
        QStringList ran;
        // The throwing step returns false and raises one box. The next step still runs and returns
        // true, so a failure stops only its own step.
        const bool first = errors.step(locationIn("Main.Test"), 1, [&] {
            ran << QStringLiteral("1");
            throw Failure(QStringLiteral("Path not found"));
        });
        const bool second =
            errors.step(locationIn("Main.Test"), 2, [&] { ran << QStringLiteral("2"); });
        QVERIFY(!first);
        QVERIFY(second);
        QCOMPARE(ran, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(dialogs.messages().size(), 1);
        const auto box = dialogs.messages().first();
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        // Each box is titled and iconed the same way. Only the start of the text is checked, so
        // the support line can change without breaking this test.
        QCOMPARE(box.icon, Dialogs::Icon::Warning);
        QVERIFY(box.text.startsWith(
            QStringLiteral("Path not found\r\nin Pictavo2021/08/31.Main.Test at line 1\r\r")));
    }

    void aCauseThatPersistsIsShownOnce()
    {
        FakeDialogs dialogs;
        qint64 now = 0;
        // The second constructor argument replaces the clock, and every call reads the current
        // value of now.
        ErrorReport errors(dialogs, [&] { return now; });
        // Sixty identical reports, 1000 clock units apart, from 0 to 59000, give one box. A cause
        // is keyed by its location, step and description.
        for (int tick = 0; tick < 60; ++tick, now += 1000)
            errors.report(locationIn("Form1.Timer1_Timer"), 6, QStringLiteral("Type mismatch"));
        QCOMPARE(dialogs.messages().size(), 1);

        // Another step or another description is another report.
        errors.report(locationIn("Form1.Timer1_Timer"), 7, QStringLiteral("Type mismatch"));
        errors.report(locationIn("Form1.Timer1_Timer"), 6, QStringLiteral("Overflow"));
        QCOMPARE(dialogs.messages().size(), 3);

        // Once the cause has been gone for a while, it is news again.
        now += 60'000;
        errors.report(locationIn("Form1.Timer1_Timer"), 6, QStringLiteral("Type mismatch"));
        QCOMPARE(dialogs.messages().size(), 4);
    }

    void whatItRemembersStaysBounded()
    {
        // A long run failing on ever new paths, one a second.
        FakeDialogs dialogs;
        qint64 now = 0;
        ErrorReport errors(dialogs, [&] { return now; });
        // Ten thousand different descriptions are each new, so each one shows a box. The reporter
        // must still remember at most 64 causes.
        for (int i = 0; i < 10'000; ++i, now += 1000)
            errors.report(locationIn("Main.SetWallPaperFile"), 3,
                          QStringLiteral("File not found: /p/%1.jpg").arg(i));
        QCOMPARE(dialogs.messages().size(), 10'000);
        QVERIFY2(errors.remembered() <= 64, qPrintable(QString::number(errors.remembered())));
        // What repeats is still held back.
        errors.report(locationIn("Main.SetWallPaperFile"), 3,
                      QStringLiteral("File not found: /p/9999.jpg"));
        QCOMPARE(dialogs.messages().size(), 10'000);
    }

    void onceEndingReportsGoToTheErrorStream()
    {
        FakeDialogs dialogs;
        ErrorReport errors(dialogs);
        // After endingNow, reports skip the dialogs and go to the critical log. In that text the
        // title is a prefix, CR LF becomes a newline, and the two CRs become two newlines.
        errors.endingNow();
        // Registered before the report. QTest then swallows exactly this message instead of
        // printing it.
        QTest::ignoreMessage(
            QtCriticalMsg,
            "Application Error: Disk full\nin Pictavo2021/08/31.Form1.Form_QueryUnload "
            "at line 4\n\nPlease email screenshot of this message to support@pictavo.app");
        errors.report(locationIn("Form1.Form_QueryUnload"), 4, QStringLiteral("Disk full"));
        QCOMPARE(dialogs.messages().size(), 0);
    }

    void onlyOneBoxIsOpenAtATime()
    {
        FakeDialogs dialogs;
        ErrorReport errors(dialogs);
        int depth = 0, deepest = 0;
        // The fake calls this hook while a box is open. The depth counters would show a second box
        // opened from inside this one.
        dialogs.whileMessageOpen = [&] {
            ++depth;
            deepest = std::max(deepest, depth);
            // Only the first box raises more reports, so the later boxes add none of their own.
            if (dialogs.messages().size() == 1) {
                // Reports raised while the first box is open wait for it to close.
                errors.report(locationIn("Form1.A"), 1, QStringLiteral("second"));
                errors.report(locationIn("Form1.B"), 1, QStringLiteral("third"));
            }
            --depth;
        };
        errors.report(locationIn("Form1.Z"), 1, QStringLiteral("first"));
        // A depth of 1 means the two nested reports were queued, not shown inside the open box.
        // They then appear in the order raised.
        QCOMPARE(deepest, 1);
        const auto boxes = dialogs.messages();
        QCOMPARE(boxes.size(), 3);
        QVERIFY(boxes[0].text.startsWith(QStringLiteral("first")));
        QVERIFY(boxes[1].text.startsWith(QStringLiteral("second")));
        QVERIFY(boxes[2].text.startsWith(QStringLiteral("third")));
    }
};

// Runs with a core application only. Boxes exist only as records in the fake.
QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_errorreport.moc"

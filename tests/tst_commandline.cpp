/*
 * Tests the command-line layer: parseCommandLine turns an argv list into an action (Run, Help,
 * Version or Wrong) with at most one request, withQtPlatform adds a -platform preference unless
 * the user or QT_QPA_PLATFORM already names one, requestOutcome turns the running copy's answer
 * into a done flag and a printed line, and manualPage must name the same options as the --help
 * text. Each *_data slot builds a table whose rows its matching slot reads through QFETCH or
 * QTEST, one run per row.
 */
#include "app/CommandLine.h"

#include <QtTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void argumentsAreRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("request");
        // Builds an argv whose first entry is the program path, as a real one has, so each row
        // lists only what follows it.
        const auto args = [](std::initializer_list<const char*> list) {
            QStringList all{QStringLiteral("/usr/bin/pictavo")};
            for (const char* one : list)
                all << QString::fromLatin1(one);
            return all;
        };
        // With no option the action is Run and the request is an empty QString; a given request is
        // the option without its dashes, so "--next" gives "next".
        QTest::newRow("none") << args({}) << int(CommandLine::Run) << QString();
        QTest::newRow("next") << args({"--next"}) << int(CommandLine::Run) << "next";
        QTest::newRow("toggle") << args({"--toggle"}) << int(CommandLine::Run) << "toggle";
        QTest::newRow("blank") << args({"--blank"}) << int(CommandLine::Run) << "blank";
        QTest::newRow("show") << args({"--show"}) << int(CommandLine::Run) << "show";
        QTest::newRow("help") << args({"--help"}) << int(CommandLine::Help) << QString();
        QTest::newRow("-h") << args({"-h"}) << int(CommandLine::Help) << QString();
        QTest::newRow("version") << args({"--version"}) << int(CommandLine::Version) << QString();
        QTest::newRow("unknown") << args({"--bogus"}) << int(CommandLine::Wrong) << QString();
        // Two requests in one start are Wrong as a whole; the later one does not win.
        QTest::newRow("two requests")
            << args({"--next", "--blank"}) << int(CommandLine::Wrong) << QString();
        QTest::newRow("a stray argument")
            << args({"picture.jpg"}) << int(CommandLine::Wrong) << QString();
        // Qt's own options, both "-platform offscreen" as two arguments and "-style=fusion" joined
        // by "=", are passed over, so the request after them still counts.
        QTest::newRow("Qt's own options pass")
            << args({"-platform", "offscreen", "-style=fusion", "-reverse", "--toggle"})
            << int(CommandLine::Run) << "toggle";
    }
    void argumentsAreRead()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, request);
        const CommandLine line = parseCommandLine(arguments);
        QCOMPARE(int(line.action), action);
        QCOMPARE(line.request, request);
        // Only a Wrong result must carry a message in text; the other rows leave text unchecked.
        if (action == CommandLine::Wrong)
            QVERIFY(!line.text.isEmpty());
    }

    // X11 wherever an X server is named, Xwayland included, then Wayland; Wayland first where
    // none is; a platform the user names wins.
    void qtIsToldItsPlatform_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QStringList>("expected");
        const QString program = QStringLiteral("/usr/bin/pictavo");
        // Any non-empty DISPLAY counts as a named X server here.
        const QString x11 = QStringLiteral(":0");
        // The value lists platforms in the order Qt tries them, separated by ";".
        const QStringList x11First{QStringLiteral("-platform"), QStringLiteral("xcb;wayland")};
        const QStringList waylandFirst{QStringLiteral("-platform"), QStringLiteral("wayland;xcb")};
        QTest::newRow("an X server")
            << QStringList{program} << QString() << x11 << QStringList{program} + x11First;
        QTest::newRow("no X server") << QStringList{program} << QString() << QString()
                                     << QStringList{program} + waylandFirst;
        QTest::newRow("a request, an X server")
            << QStringList{program, QStringLiteral("--next")} << QString() << x11
            << QStringList{program, QStringLiteral("--next")} + x11First;
        // A QT_QPA_PLATFORM holding only a space counts as unset, so the X11-first preference is
        // still added.
        QTest::newRow("QT_QPA_PLATFORM set but blank")
            << QStringList{program} << QStringLiteral(" ") << x11
            << QStringList{program} + x11First;
        QTest::newRow("QT_QPA_PLATFORM")
            << QStringList{program} << QStringLiteral("wayland") << x11 << QStringList{program};
        const QStringList named{program, QStringLiteral("-platform"), QStringLiteral("offscreen")};
        // A platform the user names, as two arguments or joined with "=", leaves the list
        // unchanged whatever DISPLAY holds.
        QTest::newRow("-platform") << named << QString() << QString() << named;
        const QStringList joined{program, QStringLiteral("-platform=wayland")};
        QTest::newRow("-platform=") << joined << QString() << x11 << joined;
        // The program's own name is no option.
        QTest::newRow("a program named -platform")
            << QStringList{QStringLiteral("-platform")} << QString() << x11
            << QStringList{QStringLiteral("-platform")} + x11First;
    }
    void qtIsToldItsPlatform()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, variable);
        QFETCH(QString, display);
        QFETCH(QStringList, expected);
        // The whole argument list comes back, with the preference appended after the arguments
        // already there.
        QCOMPARE(withQtPlatform(arguments, variable, display), expected);
    }

    // --help and the manual page come from one description: every option is in both.
    // A start that asked the running copy ends with 0 only when the request was carried out.
    void theAnswerDecidesTheStatus_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("line");
        // The answer "done" gives done true and a line beginning "Pictavo:"; an answer beginning
        // "failed " gives done false and the rest of it after "pictavo: ", so "failed the
        // background was not changed: ..." prints as "pictavo: the background was not changed:
        // ...".
        QTest::newRow("next done") << "next"
                                   << "done" << true << "Pictavo: the background was changed.";
        QTest::newRow("next failed")
            << "next"
            << "failed the background was not changed: the lists hold no pictures" << false
            << "pictavo: the background was not changed: the lists hold no pictures";
        // Both toggle answers, "on" and "off", count as done and name the new state.
        QTest::newRow("toggle on") << "toggle"
                                   << "on" << true << "Pictavo: switching is now on.";
        QTest::newRow("toggle off") << "toggle"
                                    << "off" << true << "Pictavo: switching is now off.";
        QTest::newRow("show failed")
            << "show"
            << "failed the window was not shown: it is still minimised" << false
            << "pictavo: the window was not shown: it is still minimised";
        // "refused" names the request as the option it came from, so "blank" prints as "--blank".
        QTest::newRow("refused") << "blank"
                                 << "refused" << false
                                 << "pictavo: the running copy refused --blank";
    }
    void theAnswerDecidesTheStatus()
    {
        QFETCH(QString, request);
        QFETCH(QString, answer);
        const RequestOutcome outcome = requestOutcome(request, answer);
        // QTEST compares with the current row's column of that name, so done and line need no
        // QFETCH.
        QTEST(outcome.done, "done");
        QTEST(outcome.line, "line");
    }

    void helpAndManualPageNameEveryOption()
    {
        // The --help text is the text field of a Help parse.
        const QString help =
            parseCommandLine({QStringLiteral("pictavo"), QStringLiteral("--help")}).text;
        const QString manual = manualPage();
        // The page must open with a roff .TH header naming PICTAVO in section 1.
        QVERIFY(manual.startsWith(QStringLiteral(".TH PICTAVO 1 ")));
        for (const char* option : {"next", "toggle", "blank", "show", "help", "version"}) {
            QVERIFY2(help.contains(QStringLiteral("--") + QString::fromLatin1(option)), option);
            // In the roff source an option is written bold with escaped hyphens, so "--next"
            // appears as "\fB\-\-next" and is looked for in that form.
            QVERIFY2(manual.contains(QStringLiteral("\\fB\\-\\-") + QString::fromLatin1(option)),
                     option);
        }
    }
};

// Runs the case under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

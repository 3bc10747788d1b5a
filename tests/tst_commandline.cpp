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
        const auto args = [](std::initializer_list<const char*> list) {
            QStringList all{QStringLiteral("/usr/bin/pictavo")};
            for (const char* one : list)
                all << QString::fromLatin1(one);
            return all;
        };
        QTest::newRow("none") << args({}) << int(CommandLine::Run) << QString();
        QTest::newRow("next") << args({"--next"}) << int(CommandLine::Run) << "next";
        QTest::newRow("toggle") << args({"--toggle"}) << int(CommandLine::Run) << "toggle";
        QTest::newRow("blank") << args({"--blank"}) << int(CommandLine::Run) << "blank";
        QTest::newRow("show") << args({"--show"}) << int(CommandLine::Run) << "show";
        QTest::newRow("help") << args({"--help"}) << int(CommandLine::Help) << QString();
        QTest::newRow("-h") << args({"-h"}) << int(CommandLine::Help) << QString();
        QTest::newRow("version") << args({"--version"}) << int(CommandLine::Version) << QString();
        QTest::newRow("unknown") << args({"--bogus"}) << int(CommandLine::Wrong) << QString();
        QTest::newRow("two requests")
            << args({"--next", "--blank"}) << int(CommandLine::Wrong) << QString();
        QTest::newRow("a stray argument")
            << args({"picture.jpg"}) << int(CommandLine::Wrong) << QString();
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
        const QString x11 = QStringLiteral(":0");
        const QStringList x11First{QStringLiteral("-platform"), QStringLiteral("xcb;wayland")};
        const QStringList waylandFirst{QStringLiteral("-platform"), QStringLiteral("wayland;xcb")};
        QTest::newRow("an X server")
            << QStringList{program} << QString() << x11 << QStringList{program} + x11First;
        QTest::newRow("no X server") << QStringList{program} << QString() << QString()
                                     << QStringList{program} + waylandFirst;
        QTest::newRow("a request, an X server")
            << QStringList{program, QStringLiteral("--next")} << QString() << x11
            << QStringList{program, QStringLiteral("--next")} + x11First;
        QTest::newRow("QT_QPA_PLATFORM set but blank")
            << QStringList{program} << QStringLiteral(" ") << x11
            << QStringList{program} + x11First;
        QTest::newRow("QT_QPA_PLATFORM")
            << QStringList{program} << QStringLiteral("wayland") << x11 << QStringList{program};
        const QStringList named{program, QStringLiteral("-platform"), QStringLiteral("offscreen")};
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
        QCOMPARE(withQtPlatform(arguments, variable, display), expected);
    }

    // A later start ends with 0 only when its request was carried out, and says so on
    // standard output; otherwise with 1, and why on standard error.
    void aRequestsStatusIsWhatBecameOfIt_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        QTest::newRow("switched off") << "toggle" << int(InstanceReply::Answered) << "off" << 0
                                      << "Pictavo: switching is now off.";
        QTest::newRow("changed") << "next" << int(InstanceReply::Answered) << "done" << 0
                                 << "Pictavo: the background is being changed.";
        QTest::newRow("refused") << "blank" << int(InstanceReply::Answered) << "refused" << 1
                                 << "pictavo: the running copy refused --blank";
        QTest::newRow("failed, and why")
            << "next" << int(InstanceReply::Answered) << "failed there is no picture to show" << 1
            << "pictavo: there is no picture to show";
        QTest::newRow("failed") << "next" << int(InstanceReply::Answered) << "failed" << 1
                                << "pictavo: the running copy could not carry --next out";
        QTest::newRow("not heard")
            << "toggle" << int(InstanceReply::Failed)
            << "the running copy did not answer within 5 s; --toggle was not carried out" << 1
            << "pictavo: the running copy did not answer within 5 s; --toggle was not carried "
               "out";
    }
    void aRequestsStatusIsWhatBecameOfIt()
    {
        QFETCH(QString, request);
        QFETCH(int, outcome);
        QFETCH(QString, text);
        QFETCH(int, status);
        QFETCH(QString, line);
        const RequestReport report = reportReply(request, {InstanceReply::Outcome(outcome), text});
        QCOMPARE(report.status, status);
        QCOMPARE(report.line, line);
    }

    // --help and the manual page come from one description: every option is in both.
    void helpAndManualPageNameEveryOption()
    {
        const QString help =
            parseCommandLine({QStringLiteral("pictavo"), QStringLiteral("--help")}).text;
        const QString manual = manualPage();
        QVERIFY(manual.startsWith(QStringLiteral(".TH PICTAVO 1 ")));
        for (const char* option : {"next", "toggle", "blank", "show", "help", "version"}) {
            QVERIFY2(help.contains(QStringLiteral("--") + QString::fromLatin1(option)), option);
            QVERIFY2(manual.contains(QStringLiteral("\\fB\\-\\-") + QString::fromLatin1(option)),
                     option);
        }
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

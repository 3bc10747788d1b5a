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

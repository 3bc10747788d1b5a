#include "FakeClock.h"
#include "FakeDialogs.h"
#include "FakeSettings.h"
#include "FakeWallpaper.h"
#include "SessionEnvironment.h"
#include "core/ErrorReport.h"
#include "core/Playlist.h"
#include "core/SettingsStore.h"
#include "platform/EventPump.h"
#include "platform/linux/wallpaper/picture/WorkAside.h"
#include "platform/ListControl.h"
#include "platform/WallpaperFactory.h"
#include "switching/Schedule.h"
#include "switching/Switcher.h"
#include "switching/SwitchingControls.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
const QString kCountdown = QStringLiteral("On. Next desktop change will occur in: ");

struct Controls final : SwitchingControls
{
    QString status, onOff = QStringLiteral("Turn Off");
    QStringList statuses; // every caption set, in turn
    int maximum = 100, value = 0;
    Mode chosenMode = Mode::Interval;
    int day = 1;
    QTime time{10, 0};
    QString boxes[3] = {QStringLiteral("0"), QStringLiteral("30"), QStringLiteral("0")};
    bool random = false;

    void setStatus(const QString& caption) override
    {
        status = caption;
        statuses.append(caption);
    }
    void setProgressMaximum(int m) override { maximum = m; }
    void setProgressValue(int v) override { value = v; }
    Mode mode() const override { return chosenMode; }
    int weeklyIndex() const override { return day; }
    QString weeklyText() const override
    {
        static const char* const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
        return QString::fromLatin1(names[day]);
    }
    QTime chosenTime() const override { return time; }
    QString intervalText(int box) const override { return boxes[box - 1]; }
    bool randomOrder() const override { return random; }
    void setOnOffCaption(const QString& caption) override { onOff = caption; }
};

// Switching with a clock the test moves and a desktop that records what it is asked.
struct Rig
{
    explicit Rig(const QDateTime& start = QDateTime(QDate(2026, 12, 9), QTime(9, 0, 0, 250)))
        : clock(start)
    {
        switcher.turnOn();
    }
    Controls controls;
    StringListControl playlist;
    FakeClock clock;
    FakeDialogs dialogs;
    // Reports see the same time as the switcher, so a box held open lets that time pass.
    ErrorReport errors{dialogs, [this] { return clock.now().toMSecsSinceEpoch(); }};
    FakeSettings settings;
    SettingsStore store{settings, errors};
    std::function<void()> onPump;
    EventPump pump{[this] {
        if (onPump)
            onPump();
    }};
    WallpaperLog desktop;
    // A new one for each switch, as the program makes them.
    std::function<std::unique_ptr<Wallpaper>()> makeDesktop = [this] {
        return std::make_unique<RecordingWallpaper>(desktop);
    };
    Playlist queue{playlist}; // the playlist with the position of its next picture
    Switcher switcher{{controls, queue, clock, errors, store, pump,
                       [this] { return makeDesktop(); }, QStringLiteral("/opt/pictavo")}};
    const ClockTimer& timer = switcher.Timer1();

    // One tick, one second after the last.
    void tick()
    {
        clock.advance(1000);
        switcher.Timer1_Timer();
    }
    // Ticks until the desktop changes; the number of ticks, or -1 within the limit.
    int ticksUntilSwitch(int limit)
    {
        const qsizetype before = desktop.applied.size();
        for (int i = 1; i <= limit; ++i) {
            tick();
            if (desktop.applied.size() > before)
                return i;
        }
        return -1;
    }
    int boxes() const { return static_cast<int>(dialogs.messages().size()); }

    // Timer1 ticking as the clock's time passes (clock.elapse), with a window the test hides
    // and shows.
    bool hidden = true;
    void tickOnTheClock()
    {
        switcher.watchSight([this] { return hidden; });
        switcher.setTimerInterval(Switcher::kTickMs);
    }
};
} // namespace

class TestSwitcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void intervalSwitches_data()
    {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("firstCaption");
        QTest::addColumn<int>("switchTick");
        QTest::newRow("0:30:0") << "0"
                                << "30"
                                << "0"
                                << "00:29:59" << 1800;
        QTest::newRow("2:0:0") << "2"
                               << "0"
                               << "0"
                               << "01:59:59" << 7200;
        QTest::newRow("25 hours") << "25"
                                  << "0"
                                  << "0"
                                  << "00:59:59" << 90000;
        QTest::newRow("1.5 hours") << "1.5"
                                   << "0"
                                   << "0"
                                   << "01:29:59" << 5400;
        QTest::newRow("all zero") << "0"
                                  << "0"
                                  << "0"
                                  << "00:00:01" << 1;
    }
    void intervalSwitches()
    {
        QFETCH(QString, hours);
        QFETCH(QString, minutes);
        QFETCH(QString, seconds);
        QFETCH(QString, firstCaption);
        QFETCH(int, switchTick);
        Rig rig;
        rig.playlist.addMany({QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.jpg")});
        rig.controls.boxes[0] = hours;
        rig.controls.boxes[1] = minutes;
        rig.controls.boxes[2] = seconds;
        rig.tick();
        if (switchTick > 1) {
            QCOMPARE(rig.controls.status, kCountdown + firstCaption);
            QCOMPARE(rig.ticksUntilSwitch(switchTick) + 1, switchTick);
        } else {
            QCOMPARE(rig.desktop.applied.size(), 1);
        }
        QCOMPARE(rig.controls.status, QStringLiteral("Changing desktop background is running..."));
        QCOMPARE(rig.desktop.calls.mid(0, 3),
                 (QStringList{QStringLiteral("style 2"), QStringLiteral("picture /p/1.jpg"),
                              QStringLiteral("apply")}));
        QVERIFY(rig.timer.isActive());
        QCOMPARE(rig.timer.interval(), 1000);
        QCOMPARE(rig.switcher.ElapsedSeconds, 0);
        QCOMPARE(rig.switcher.ProgressTicks, 0);
        // The countdown starts again from the full interval.
        QCOMPARE(rig.ticksUntilSwitch(switchTick), switchTick);
        QCOMPARE(rig.desktop.applied,
                 (QStringList{QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.jpg")}));
        QCOMPARE(rig.boxes(), 0);
    }

    void anIntervalCountdownReadsNoLocalTime()
    {
        // Each reading of the local time has glibc look at the time zone file again
        // (/etc/localtime); an interval counts ticks and needs none, switches included.
        Rig rig;
        rig.playlist.add(QStringLiteral("/p/1.jpg"));
        rig.controls.boxes[1] = QStringLiteral("0");
        rig.controls.boxes[2] = QStringLiteral("5");
        QCOMPARE(rig.ticksUntilSwitch(10), 5);
        QCOMPARE(rig.ticksUntilSwitch(10), 5);
        QCOMPARE(rig.clock.localReadings, 0);
        // Chosen during a tick's yield, daily counts down from the local time at once.
        rig.onPump = [&rig] { rig.controls.chosenMode = SwitchingControls::Mode::Daily; };
        rig.tick();
        QCOMPARE(rig.controls.status, kCountdown + QStringLiteral("00:59:49"));
    }

    void loweringTheIntervalSwitchesAtTheNextTick()
    {
        Rig rig;
        rig.playlist.add(QStringLiteral("/p/1.jpg"));
        for (int i = 0; i < 100; ++i)
            rig.tick();
        QVERIFY(rig.desktop.applied.isEmpty());
        rig.controls.boxes[1] = QStringLiteral("1");
        rig.tick();
        QCOMPARE(rig.desktop.applied.size(), 1);
    }

    void aClearedBoxReportsOnceAndKeepsTheLastTotal()
    {
        Rig rig;
        rig.playlist.add(QStringLiteral("/p/1.jpg"));
        for (int i = 0; i < 10; ++i)
            rig.tick();
        rig.controls.boxes[1] = QString();
        for (int i = 0; i < 30; ++i)
            rig.tick();
        QCOMPARE(rig.boxes(), 1);
        QVERIFY(rig.dialogs.messages().first().text.contains(
            QStringLiteral("in Pictavo2021/08/31.Form1.Timer1_Timer at line")));
        QCOMPARE(rig.switcher.TotalSeconds, 1800);
        QCOMPARE(rig.controls.status, kCountdown + QStringLiteral("00:29:20"));
        rig.controls.boxes[1] = QStringLiteral("1");
        QCOMPARE(rig.ticksUntilSwitch(30), 20); // 60 s, 40 of them gone
    }

    void aWrongBoxReportsOnceHoweverLongItsReportStaysOpen_data()
    {
        QTest::addColumn<QString>("wrong");
        QTest::addColumn<QString>("box");
        QTest::newRow("empty") << QString() << QStringLiteral("minute/s");
        QTest::newRow("letters") << QStringLiteral("ten") << QStringLiteral("minute/s");
        QTest::newRow("negative") << QStringLiteral("-5") << QStringLiteral("minute/s");
        QTest::newRow("negative fraction") << QStringLiteral("-0.5") << QStringLiteral("minute/s");
    }
    void aWrongBoxReportsOnceHoweverLongItsReportStaysOpen()
    {
        QFETCH(QString, wrong);
        QFETCH(QString, box);
        Rig rig;
        rig.playlist.add(QStringLiteral("/p/1.jpg"));
        rig.controls.boxes[1] = wrong;
        // The user takes 12 s to dismiss each box.
        rig.dialogs.whileMessageOpen = [&rig] { rig.clock.advance(12000); };
        for (int i = 0; i < 40; ++i)
            rig.tick();
        QCOMPARE(rig.boxes(), 1);
        const QString text = rig.dialogs.messages().first().text;
        QVERIFY2(text.contains(QLatin1Char('"') + wrong + QStringLiteral("\" in the ") + box),
                 qPrintable(text));
        // With no good total yet, nothing is switched.
        QVERIFY(rig.desktop.applied.isEmpty());

        // Put right, then wrong again: a new report, and the countdown goes on with the
        // last good total.
        rig.controls.boxes[1] = QStringLiteral("1");
        for (int i = 0; i < 20; ++i)
            rig.tick();
        QCOMPARE(rig.switcher.TotalSeconds, 60);
        rig.controls.boxes[1] = wrong;
        QCOMPARE(rig.ticksUntilSwitch(60), 40);
        QCOMPARE(rig.boxes(), 2);
    }

    void dailyCaptionAndSwitch()
    {
        Rig rig(QDateTime(QDate(2026, 12, 9), QTime(9, 0, 0, 250)));
        rig.playlist.add(QStringLiteral("/p/1.jpg"));
        rig.controls.chosenMode = SwitchingControls::Mode::Daily;
        rig.controls.time = QTime(8, 0);
        rig.clock.advance(-1000);
        rig.tick();
        QCOMPARE(rig.controls.status, kCountdown + QStringLiteral("23:00:00"));
        // Late ticks still catch the moment, once.
        rig.clock.set(QDateTime(QDate(2026, 12, 10), QTime(7, 59, 58)));
        rig.switcher.Timer1_Timer();
        rig.clock.set(QDateTime(QDate(2026, 12, 10), QTime(8, 0, 3)));
        rig.switcher.Timer1_Timer();
        QCOMPARE(rig.desktop.applied.size(), 1);
        for (int i = 0; i < 5; ++i)
            rig.tick();
        QCOMPARE(rig.desktop.applied.size(), 1);
    }

    void aMomentPassedWhileOffIsNotCaughtUp()
    {
        Rig rig(QDateTime(QDate(2026, 12, 9), QTime(7, 0)));
        rig.playlist.add(QStringLiteral("/p/1.jpg"));
        rig.controls.chosenMode = SwitchingControls::Mode::Daily;
        rig.controls.time = QTime(8, 0);
        rig.tick();
        rig.switcher.PushButton4_Click(); // off
        rig.clock.set(QDateTime(QDate(2026, 12, 9), QTime(9, 0)));
        rig.switcher.PushButton4_Click(); // on again
        rig.tick();
        QVERIFY(rig.desktop.applied.isEmpty());
    }

    void weeklyOnlyOnTheDay()
    {
        // Wednesday 09:00, weekly on Friday at 10:00.
        Rig rig(QDateTime(QDate(2026, 12, 9), QTime(8, 59, 59)));
        rig.playlist.add(QStringLiteral("/p/1.jpg"));
        rig.controls.chosenMode = SwitchingControls::Mode::Weekly;
        rig.controls.day = 5;
        rig.tick();
        QCOMPARE(rig.controls.status, kCountdown + QStringLiteral("01:00:00 [Friday]"));
        for (const QDate day : {QDate(2026, 12, 9), QDate(2026, 12, 10)}) {
            rig.clock.set(QDateTime(day, QTime(9, 59, 58)));
            QCOMPARE(rig.ticksUntilSwitch(4), -1);
        }
        rig.clock.set(QDateTime(QDate(2026, 12, 11), QTime(9, 59, 58)));
        QCOMPARE(rig.ticksUntilSwitch(4), 2);
        rig.clock.set(QDateTime(QDate(2026, 12, 11), QTime(10, 0, 4)));
        rig.tick();
        QCOMPARE(rig.controls.status, kCountdown + QStringLiteral("23:59:55 [Friday]"));
    }

    void anEmptyPlaylistSwitchesNothingQuietly()
    {
        Rig rig;
        rig.controls.boxes[1] = QStringLiteral("0");
        rig.controls.boxes[2] = QStringLiteral("2");
        rig.tick();
        rig.tick();
        QCOMPARE(rig.controls.status, QStringLiteral("Changing desktop background is running..."));
        QCOMPARE(rig.desktop.made, 0);
        QCOMPARE(rig.switcher.ElapsedSeconds, 0);
        QVERIFY(rig.timer.isActive());
        QCOMPARE(rig.boxes(), 0);
    }

    void aFailedApplyIsReportedAndSwitchingGoesOn()
    {
        Rig rig;
        rig.playlist.add(QStringLiteral("/p/broken.jpg"));
        rig.controls.boxes[1] = QStringLiteral("0");
        rig.controls.boxes[2] = QStringLiteral("1");
        rig.desktop.failPictureWith = QStringLiteral("/p/broken.jpg is not a picture");
        rig.tick();
        QCOMPARE(rig.boxes(), 1);
        QVERIFY(rig.dialogs.messages().first().text.startsWith(
            QStringLiteral("/p/broken.jpg is not a picture\r\nin "
                           "Pictavo2021/08/31.mChangeDesktop.ChangeDesktopBackground at line 3")));
        QVERIFY(rig.timer.isActive());
    }

    // The desktops' own wallpapers, which fail a picture as they do in a session, each saying
    // why. The steps after the one that failed are not taken: applying nothing would only say
    // again that nothing was set.
    void aFailedStepIsReportedOnceOnEveryDesktop_data()
    {
        QTest::addColumn<WallpaperBackend>("backend");
        QTest::addColumn<int>("line"); // the step that fails
        QTest::addColumn<QString>("reason");
        const QString missing = QStringLiteral("does not exist");
        const std::pair<const char*, WallpaperBackend> desktops[] = {
            {"GNOME", WallpaperBackend::Gnome},   {"Cinnamon", WallpaperBackend::Cinnamon},
            {"MATE", WallpaperBackend::Mate},     {"XFCE", WallpaperBackend::Xfce},
            {"Plasma", WallpaperBackend::Plasma}, {"LXQt", WallpaperBackend::Lxqt},
            {"LXDE", WallpaperBackend::Lxde},     {"sway", WallpaperBackend::Sway}};
        for (const auto& [name, backend] : desktops)
            QTest::newRow(name) << backend << 3 << missing;
        // Its display is not there: the picture is never looked at.
        QTest::newRow("X11") << WallpaperBackend::X11 << 3 << "Cannot connect to the X display";
        QTest::newRow("no desktop") << WallpaperBackend::None << 2 << "No desktop to set";
    }
    void aFailedStepIsReportedOnceOnEveryDesktop()
    {
        QFETCH(WallpaperBackend, backend);
        QFETCH(int, line);
        QFETCH(QString, reason);
        Rig rig;
        const Environment session = environment({{"DISPLAY", ":4242"}, {"PATH", "/nonexistent"}});
        rig.makeDesktop = [&] { return makeWallpaper(backend, session); };
        rig.playlist.add(QStringLiteral("/nonexistent/picture.jpg"));
        rig.switcher.changeNow();
        QCOMPARE(rig.boxes(), 1);
        const QString text = rig.dialogs.messages().first().text;
        QVERIFY2(text.contains(reason), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("ChangeDesktopBackground at line %1").arg(line)),
                 qPrintable(text));
    }

    // While a change runs, the window's events go on (the picture is decoded away from its
    // thread), the ticks, button presses and keys among them: none starts a second change
    // inside the first, nor takes the next picture.
    void aChangeAskedForDuringAChangeIsNotStartedInsideIt_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("Change-now button") << "button";
        QTest::newRow("Ctrl+Shift+C") << "C";
        QTest::newRow("Ctrl+Shift+B") << "B";
        QTest::newRow("a tick that is due") << "tick";
    }
    void aChangeAskedForDuringAChangeIsNotStartedInsideIt()
    {
        QFETCH(QString, request);
        Rig rig;
        rig.playlist.add(QStringLiteral("/p/1.jpg"));
        rig.playlist.add(QStringLiteral("/p/2.jpg"));
        rig.controls.boxes[1] = QStringLiteral("0");
        rig.controls.boxes[2] = QStringLiteral("1"); // every tick is due
        std::atomic<bool> asked{false};
        bool sent = false;
        bool changingMeanwhile = false;
        std::optional<QString> answer; // the button's
        rig.desktop.whilePictureIsSet = [&] {
            // Comes through the event loop the picture is set with; once, should a second
            // change start inside the first after all.
            if (std::exchange(sent, true))
                return;
            QTimer::singleShot(0, [&] {
                changingMeanwhile = rig.switcher.changing();
                asked = true;
                if (request == QStringLiteral("button"))
                    answer = rig.switcher.changeNow();
                else if (request == QStringLiteral("tick"))
                    rig.tick();
                else
                    rig.switcher.Form_KeyDown(request == QStringLiteral("C") ? Qt::Key_C
                                                                             : Qt::Key_B,
                                              Switcher::kCtrlShift);
            });
            runAside([&] {
                using namespace std::chrono_literals;
                for (int i = 0; i < 10'000 && !asked; ++i)
                    std::this_thread::sleep_for(1ms);
            });
        };
        rig.switcher.changeNow();
        QVERIFY(asked);
        QVERIFY(changingMeanwhile);
        QVERIFY(!rig.switcher.changing());
        if (request == QStringLiteral("button"))
            QCOMPARE(answer, QStringLiteral("another change of the wallpaper is running"));
        QCOMPARE(rig.desktop.made, 1);
        QCOMPARE(rig.desktop.calls,
                 (QStringList{QStringLiteral("style 2"), QStringLiteral("picture /p/1.jpg"),
                              QStringLiteral("apply")}));
        // The next change is the next picture's.
        rig.desktop.whilePictureIsSet = {};
        rig.switcher.changeNow();
        QCOMPARE(rig.desktop.applied,
                 (QStringList{QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.jpg")}));
    }

    void turnedOffDuringTheSwitchStaysOff()
    {
        Rig rig;
        rig.playlist.add(QStringLiteral("/p/1.jpg"));
        rig.controls.boxes[1] = QStringLiteral("0");
        rig.controls.boxes[2] = QStringLiteral("1");
        rig.onPump = [&] {
            if (rig.controls.status.startsWith(QStringLiteral("Changing")) &&
                rig.controls.onOff == QStringLiteral("Turn Off"))
                rig.switcher.Form_KeyDown(84, 3); // Ctrl+Shift+T at the switch's yield
        };
        rig.tick();
        QCOMPARE(rig.desktop.applied.size(), 1);
        QCOMPARE(rig.controls.onOff, QStringLiteral("Turn On"));
        QVERIFY(!rig.timer.isActive());
        QCOMPARE(rig.settings.values.value(QStringLiteral("StartStopState")),
                 QStringLiteral("Off"));
        // A tick that still arrives says so.
        rig.tick();
        QCOMPARE(rig.controls.status, QStringLiteral("Off."));
    }

    void onOffResumesTheCountdown()
    {
        Rig rig;
        for (int i = 0; i < 600; ++i)
            rig.tick();
        rig.switcher.PushButton4_Click();
        QCOMPARE(rig.controls.onOff, QStringLiteral("Turn On"));
        QCOMPARE(rig.controls.status, QStringLiteral("Off."));
        QVERIFY(!rig.timer.isActive());
        rig.clock.advance(qint64(3600) * 1000);
        rig.switcher.PushButton4_Click();
        QCOMPARE(rig.controls.status, QStringLiteral("On. Next desktop change will occur in:"));
        QCOMPARE(rig.settings.writes, (QStringList{QStringLiteral("StartStopState=Off"),
                                                   QStringLiteral("StartStopState=On")}));
        rig.tick();
        QCOMPARE(rig.controls.status, kCountdown + QStringLiteral("00:19:59"));
    }

    void picksInListOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("picks"); // 0: the read failed
        QTest::newRow("three, fresh") << 3 << 0 << QList<int>{1, 2, 3, 1, 2};
        QTest::newRow("one") << 1 << 0 << QList<int>{1, 1, 1};
        QTest::newRow("shrunk under the position") << 3 << 5 << QList<int>{0, 1, 2};
    }
    void picksInListOrder()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(QList<int>, picks);
        Rig rig;
        for (int i = 1; i <= count; ++i)
            rig.playlist.add(QStringLiteral("/p/%1.jpg").arg(i));
        rig.queue.setPosition(start);
        for (int expected : picks) {
            const QString path = rig.switcher.SetWallPaperFile();
            QCOMPARE(path, expected ? QStringLiteral("/p/%1.jpg").arg(expected) : QString());
        }
        QCOMPARE(rig.boxes(), start > count ? 1 : 0);
    }

    void randomPicksAreUniform()
    {
        Rig rig;
        rig.switcher.seed(12345);
        const int n = 7, draws = 70000;
        QList<int> seen(n + 2, 0);
        for (int i = 0; i < draws; ++i)
            ++seen[rig.switcher.RandomIndex(n)];
        QCOMPARE(seen[0], 0);
        QCOMPARE(seen[n + 1], 0);
        double chiSquare = 0;
        for (int k = 1; k <= n; ++k)
            chiSquare += std::pow(seen[k] - draws / double(n), 2) / (draws / double(n));
        QVERIFY2(chiSquare < 22.5, qPrintable(QString::number(chiSquare))); // p = 0.001, 6 degrees
    }

    void listOrderGoesOnAfterARandomPick()
    {
        Rig rig;
        for (int i = 1; i <= 5; ++i)
            rig.playlist.add(QStringLiteral("/p/%1.jpg").arg(i));
        rig.controls.random = true;
        QString picked;
        do {
            picked = rig.switcher.SetWallPaperFile();
        } while (picked == QStringLiteral("/p/5.jpg"));
        const int k = picked.mid(3, 1).toInt();
        rig.controls.random = false;
        QCOMPARE(rig.switcher.SetWallPaperFile(), QStringLiteral("/p/%1.jpg").arg(k + 1));
    }

    void shortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("shift");
        QTest::addColumn<QString>("effect");
        QTest::newRow("Ctrl+Shift+B") << 66 << 3 << "blank";
        QTest::newRow("Ctrl+Shift+T") << 84 << 3 << "toggle";
        QTest::newRow("Ctrl+Shift+C") << 67 << 3 << "change";
        QTest::newRow("Ctrl+Alt+Shift+T") << 84 << 7 << "";
        QTest::newRow("Ctrl+T") << 84 << 2 << "";
        QTest::newRow("Shift+C") << 67 << 1 << "";
        QTest::newRow("Ctrl+Shift+X") << 88 << 3 << "";
    }
    void shortcuts()
    {
        QFETCH(int, key);
        QFETCH(int, shift);
        QFETCH(QString, effect);
        Rig rig;
        rig.playlist.addMany({QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.jpg")});
        QCOMPARE(rig.switcher.Form_KeyDown(key, shift), !effect.isEmpty());
        QCOMPARE(rig.desktop.applied, effect == QStringLiteral("blank")
                                          ? QStringList{QStringLiteral("/opt/pictavo/none.ico")}
                                      : effect == QStringLiteral("change")
                                          ? QStringList{QStringLiteral("/p/1.jpg")}
                                          : QStringList());
        QCOMPARE(rig.controls.onOff, effect == QStringLiteral("toggle")
                                         ? QStringLiteral("Turn On")
                                         : QStringLiteral("Turn Off"));
        QCOMPARE(rig.queue.position(), effect == QStringLiteral("change") ? 2 : 0);
    }

    void testButtonsLeaveTheScheduleAlone()
    {
        Rig rig;
        for (int i = 0; i < 10; ++i)
            rig.tick();
        rig.switcher.changeNow(); // empty playlist: nothing at all
        QCOMPARE(rig.desktop.made, 0);
        rig.playlist.addMany({QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.jpg")});
        rig.switcher.setBlank();
        rig.switcher.changeNow();
        rig.switcher.changeNow();
        QCOMPARE(rig.desktop.applied,
                 (QStringList{QStringLiteral("/opt/pictavo/none.ico"), QStringLiteral("/p/1.jpg"),
                              QStringLiteral("/p/2.jpg")}));
        QCOMPARE(rig.switcher.ElapsedSeconds, 10);
        QCOMPARE(rig.boxes(), 0);
    }

    // Out of sight, Timer1 rests after a tick until the tick that switches, which comes on time;
    // the captions in between are never set.
    void restsOutOfSightUntilTheSwitch()
    {
        Rig rig;
        rig.playlist.add(QStringLiteral("/p/1.jpg"));
        rig.controls.boxes[1] = QStringLiteral("0");
        rig.controls.boxes[2] = QStringLiteral("3");
        rig.tickOnTheClock();
        rig.clock.elapse(1000);
        QCOMPARE(rig.controls.statuses.size(), 1);
        QCOMPARE(rig.controls.status, kCountdown + QStringLiteral("00:00:02"));
        QVERIFY(rig.switcher.resting());
        QVERIFY(!rig.timer.isActive());
        rig.clock.elapse(1999);
        QVERIFY(rig.desktop.applied.isEmpty());
        rig.clock.elapse(1);
        QCOMPARE(rig.desktop.applied.size(), 1);
        QCOMPARE(rig.controls.statuses,
                 (QStringList{kCountdown + QStringLiteral("00:00:02"),
                              kCountdown + QStringLiteral("00:00:00"),
                              QStringLiteral("Changing desktop background is running...")}));
        QCOMPARE(rig.switcher.ElapsedSeconds, 0);
        // And rests again at once, through the whole next interval.
        QVERIFY(rig.switcher.resting());
        rig.clock.elapse(2999);
        QCOMPARE(rig.desktop.applied.size(), 1);
        rig.clock.elapse(1);
        QCOMPARE(rig.desktop.applied.size(), 2);
        QCOMPARE(rig.controls.statuses.size(), 5);
    }

    // Back in sight, the countdown is caught up at once and goes on in step.
    void backInSightCatchesUp()
    {
        Rig rig;
        rig.tickOnTheClock();
        rig.clock.elapse(1000);
        QCOMPARE(rig.controls.status, kCountdown + QStringLiteral("00:29:59"));
        QVERIFY(rig.switcher.resting());
        rig.clock.elapse(2300);
        QCOMPARE(rig.controls.statuses.size(), 1);
        rig.hidden = false;
        rig.switcher.backInSight();
        QCOMPARE(rig.controls.status, kCountdown + QStringLiteral("00:29:57"));
        QCOMPARE(rig.switcher.ProgressTicks, 3);
        QCOMPARE(rig.controls.value, 3);
        // The next tick comes a second after the last one counted, at 4 s.
        rig.clock.elapse(699);
        QCOMPARE(rig.controls.status, kCountdown + QStringLiteral("00:29:57"));
        rig.clock.elapse(1);
        QCOMPARE(rig.controls.status, kCountdown + QStringLiteral("00:29:56"));
        QVERIFY(rig.timer.isActive());
        QVERIFY(!rig.switcher.resting());
    }

    // By the clock, a rest is short, and the moment met during it switches at its end.
    void aDailyMomentMetWhileResting()
    {
        Rig rig(QDateTime(QDate(2026, 12, 9), QTime(8, 59, 59, 250))); // the first tick at 9:00
        rig.playlist.add(QStringLiteral("/p/1.jpg"));
        rig.controls.chosenMode = SwitchingControls::Mode::Daily;
        rig.controls.time = QTime(9, 0, 3);
        rig.tickOnTheClock();
        rig.clock.elapse(1000);
        QCOMPARE(rig.controls.status, kCountdown + QStringLiteral("00:00:03"));
        QVERIFY(rig.switcher.resting());
        rig.clock.elapse(2999);
        QVERIFY(rig.desktop.applied.isEmpty());
        rig.clock.elapse(1);
        QCOMPARE(rig.desktop.applied.size(), 1);
        QCOMPARE(rig.boxes(), 0);
    }

    // Turned off while resting: the rest ends, and nothing switches when it would have.
    void turnedOffWhileResting()
    {
        Rig rig;
        rig.playlist.add(QStringLiteral("/p/1.jpg"));
        rig.controls.boxes[1] = QStringLiteral("0");
        rig.controls.boxes[2] = QStringLiteral("3");
        rig.tickOnTheClock();
        rig.clock.elapse(1000);
        QVERIFY(rig.switcher.resting());
        rig.switcher.PushButton4_Click();
        QVERIFY(!rig.switcher.resting());
        rig.clock.elapse(3500);
        QVERIFY(rig.desktop.applied.isEmpty());
        QVERIFY(!rig.timer.isActive());
        QCOMPARE(rig.controls.status, QStringLiteral("Off."));
        // On again, the countdown goes on from where it stopped.
        rig.switcher.PushButton4_Click();
        rig.clock.elapse(1999);
        QVERIFY(rig.desktop.applied.isEmpty());
        rig.clock.elapse(1);
        QCOMPARE(rig.desktop.applied.size(), 1);
        QVERIFY(rig.controls.statuses.contains(kCountdown + QStringLiteral("00:00:01")));
    }

    // Daily and weekly times on the days the clock changes, on the wall clock of a zone: a
    // time the clock jumps over fires when the jump lands, a time it shows twice fires the
    // first time, each once, and the countdown always reads the time left to what fires. Set
    // back across it afterwards, the clock does not fire it again.
    void aTimeFiresOnceOnTheDaysTheClockChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QTime>("chosen");
        QTest::addColumn<int>("day"); // -1: daily
        QTest::addColumn<QDateTime>("fires");
        QTest::addColumn<QDateTime>("then"); // the next time it fires
        const auto utc = [](int y, int mo, int d, int h, int mi) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
        };
        // Berlin: 02:00 CET jumps to 03:00 CEST on 30 March 2025, 03:00 CEST goes back to
        // 02:00 CET on 26 October.
        QTest::newRow("Berlin spring, daily") << QByteArray("Europe/Berlin") << QTime(2, 30) << -1
                                              << utc(2025, 3, 30, 1, 0) << utc(2025, 3, 31, 0, 30);
        QTest::newRow("Berlin spring, weekly on Sunday")
            << QByteArray("Europe/Berlin") << QTime(2, 30) << 0 << utc(2025, 3, 30, 1, 0)
            << utc(2025, 4, 6, 0, 30);
        QTest::newRow("Berlin autumn, daily")
            << QByteArray("Europe/Berlin") << QTime(2, 30) << -1 << utc(2025, 10, 26, 0, 30)
            << utc(2025, 10, 27, 1, 30);
        QTest::newRow("Berlin autumn, weekly on Sunday")
            << QByteArray("Europe/Berlin") << QTime(2, 30) << 0 << utc(2025, 10, 26, 0, 30)
            << utc(2025, 11, 2, 1, 30);
        // Lord Howe Island moves its clock by half an hour: 02:00 (+10:30) jumps to 02:30
        // (+11) on 5 October 2025, 02:00 (+11) goes back to 01:30 (+10:30) on 6 April.
        QTest::newRow("Lord Howe spring, daily")
            << QByteArray("Australia/Lord_Howe") << QTime(2, 15) << -1 << utc(2025, 10, 4, 15, 30)
            << utc(2025, 10, 5, 15, 15);
        QTest::newRow("Lord Howe autumn, weekly on Sunday")
            << QByteArray("Australia/Lord_Howe") << QTime(1, 45) << 0 << utc(2025, 4, 5, 14, 45)
            << utc(2025, 4, 12, 15, 15);
        QTest::newRow("Lord Howe autumn, daily")
            << QByteArray("Australia/Lord_Howe") << QTime(1, 45) << -1 << utc(2025, 4, 5, 14, 45)
            << utc(2025, 4, 6, 15, 15);
        QTest::newRow("UTC, daily") << QByteArray("UTC") << QTime(2, 30) << -1
                                    << utc(2025, 3, 30, 2, 30) << utc(2025, 3, 31, 2, 30);
    }
    void aTimeFiresOnceOnTheDaysTheClockChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QTime, chosen);
        QFETCH(int, day);
        QFETCH(QDateTime, fires);
        QFETCH(QDateTime, then);
        const QTimeZone wallClock(zone);
        QVERIFY(wallClock.isValid());
        // Two hours before, on the zone's wall clock, a quarter second into a second.
        Rig rig(fires.addSecs(-7200).addMSecs(250).toTimeZone(wallClock));
        rig.playlist.add(QStringLiteral("/p/1.jpg"));
        rig.controls.chosenMode =
            day < 0 ? SwitchingControls::Mode::Daily : SwitchingControls::Mode::Weekly;
        rig.controls.day = std::max(day, 0);
        rig.controls.time = chosen;
        const QString weekday = day < 0 ? QString() : QStringLiteral(" [Sunday]");
        const auto countdownTo = [&](const QDateTime& moment) -> QString {
            const qint64 left = (rig.clock.now().msecsTo(moment) + 999) / 1000;
            // Daily, the hours of a day and more are shown: a time that already fired today
            // is a day and more away.
            return kCountdown +
                   (day < 0 ? Schedule::FormatDailyCountdown(left)
                            : Schedule::FormatCountdown(left)) +
                   weekday;
        };
        QList<QDateTime> switched;
        // Four hours a second at a time: across the change of the clock and the hour after.
        for (int second = 0; second < 4 * 3600; ++second) {
            const qsizetype before = rig.desktop.applied.size();
            rig.tick();
            if (rig.desktop.applied.size() > before) {
                switched.append(rig.clock.now());
                continue;
            }
            QCOMPARE(rig.controls.status, countdownTo(switched.isEmpty() ? fires : then));
        }
        QCOMPARE(switched.size(), 1);
        QCOMPARE(switched.first().toMSecsSinceEpoch() / 1000, fires.toMSecsSinceEpoch() / 1000);
        // Set back ten seconds across the moment that fired: not again.
        rig.clock.set(fires.addSecs(5).addMSecs(250).toTimeZone(wallClock));
        rig.tick();
        rig.clock.set(fires.addSecs(-5).addMSecs(250).toTimeZone(wallClock));
        for (int second = 0; second < 20; ++second) {
            rig.tick();
            QCOMPARE(rig.controls.status, countdownTo(then));
        }
        QCOMPARE(rig.desktop.applied.size(), 1);
        QCOMPARE(rig.boxes(), 0);
    }

    void choosingAModeSetsTheCounters()
    {
        Rig rig;
        rig.controls.time = QTime(8, 0);
        rig.switcher.weeklyOrDailyChosen();
        QCOMPARE(rig.switcher.TotalSeconds, 82800);
        rig.switcher.ElapsedSeconds = 40;
        rig.switcher.intervalChosen();
        QCOMPARE(rig.switcher.ElapsedSeconds, 0);
        rig.controls.chosenMode = SwitchingControls::Mode::Weekly;
        rig.controls.time = QTime(10, 0);
        rig.switcher.chosenTimeChanged(); // weekly: a new time leaves the total
        QCOMPARE(rig.switcher.TotalSeconds, 82800);
        rig.controls.chosenMode = SwitchingControls::Mode::Daily;
        rig.switcher.chosenTimeChanged();
        QCOMPARE(rig.switcher.TotalSeconds, 3600);
    }
};

QTEST_GUILESS_MAIN(TestSwitcher)
#include "tst_switcher.moc"

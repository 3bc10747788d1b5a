/*
 * Tests the window rules that do not draw: TrayMinimise hiding a minimised window in the tray,
 * StartWithSession registering the program with the fake autostart service and storing the choice,
 * and Lifetime's start-up and close. FakeWindow implements the three window interfaces by
 * recording what it is told. LifetimeRig builds the real Switcher, cSysTray, TrayMinimise,
 * ListSaver and Lifetime over CollectionFixture's collection and fakes. Its members are declared
 * in the order their constructors need, since each takes members declared before it. Start-up
 * copies the stored settings into the window; close writes both lists back and ends the program
 * once.
 */
#include "CollectionFixture.h"
#include "app/Lifetime.h"
#include "desktop/cSysTray.h"
#include "desktop/StartWithSession.h"
#include "desktop/TrayMinimise.h"
#include "platform/linux/SystemClock.h"
#include "switching/Switcher.h"

#include <QtTest>

// The window's rules that are not drawing, driven without a window.
namespace {
// Records what the rules do to the window.
struct FakeWindow final : StartupWindow, SwitchingControls, TrayWindow
{
    // random starts true, so a false value after start-up shows that start-up wrote it.
    bool withSession = false, inTray = false, random = true;
    QTime time;
    QString day;
    QString boxes[3];
    Mode chosen = Mode::None;
    QString status, onOff = QStringLiteral("Turn On"), title;
    bool minimised = false, hidden = false;
    int restored = 0;

    void applySkin(const QString&) override {}
    void useHandPointer(const QString&) override {}
    void showIdentity(const QString& shownTitle, const QIcon&) override { title = shownTitle; }
    void setStartupOptions(bool session, bool tray) override
    {
        withSession = session;
        inTray = tray;
    }
    bool startInTray() const override { return inTray; }
    void setRandomOrder(bool on) override { random = on; }
    void setChosenTime(QTime chosenTime) override { time = chosenTime; }
    // Refuses only an empty name and records any other; the return value tells the caller whether
    // the day was taken.
    bool chooseWeekday(const QString& name) override
    {
        if (name.isEmpty())
            return false;
        day = name;
        return true;
    }
    // Box numbers 1 to 3 map to boxes[0] to boxes[2], so the start-up test reads box 2 from
    // boxes[1].
    void setIntervalText(int box, const QString& text) override { boxes[box - 1] = text; }
    void chooseMode(Mode mode) override { chosen = mode; }

    void setStatus(const QString& caption) override { status = caption; }
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    Mode mode() const override { return chosen; }
    // The index is fixed at 1; only the day's text is tracked.
    int weeklyIndex() const override { return 1; }
    QString weeklyText() const override { return day; }
    QTime chosenTime() const override { return time; }
    QString intervalText(int box) const override { return boxes[box - 1]; }
    bool randomOrder() const override { return random; }
    void setOnOffCaption(const QString& caption) override { onOff = caption; }

    // Hiding in the tray ends the minimised state as the rules see it, even though minimised
    // itself stays set.
    bool isMinimised() const override { return minimised && !hidden; }
    void hideInTray() override { hidden = true; }
    void restore() override
    {
        // Clears both flags and counts the calls, so tests can tell a real restore from a click
        // that did nothing.
        minimised = hidden = false;
        ++restored;
    }
};

// Start-up and close over the real collection, switching and tray, with fakes at the seams.
struct LifetimeRig : CollectionFixture
{
    FakeWindow window;
    // Switcher takes the window as its switching controls and is built from the fixture's queue,
    // clock, errors, store, pump and wallpaper maker.
    Switcher switcher{{window, queue, fakes.clock, errors, store, pump,
                       fakes.services.makeWallpaper, fakes.programFolder.path()}};
    // Kept so tests can check whether switching's timer is running.
    const ClockTimer& timer = switcher.Timer1();
    cSysTray tray;
    // Here a tray host is always reported present.
    TrayMinimise trayMinimise{window, tray, [] { return true; }};
    SystemClock listClock; // the lists' saves wait as they did, on the real clock
    // The saver gets its values from Lifetime and writes them into the fake settings. Its lambdas
    // capture this, so lifetime, which is declared later, is only used when a save runs and not
    // while the saver is built.
    ListSaver listSaver{
        listClock,
        [this] { return lifetime.listsToStore(); },
        [this](const ListSaver::Values& values) { return fakes.settings.writeMany(values); },
        {},
        std::chrono::milliseconds(50)};
    // Declared last because it takes every member above; the window fills two of its parameters.
    Lifetime lifetime{{fakes.services, errors, store, pump, walk, collection, switcher, tray,
                       trayMinimise, window, window, files, folders, queue, listSaver}};
};
} // namespace

class TestWindowRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theFirstMinimiseGoesIntoTheTrayWithABalloon()
    {
        FakeWindow window;
        cSysTray tray;
        TrayMinimise rule(window, tray, [] { return true; });
        // minimised must be set before the rule is told, because isMinimised reads it.
        window.minimised = true;
        rule.minimised();
        QVERIFY(!window.hidden); // once the minimise is over
        // QTRY_VERIFY keeps processing events until the deferred hide has run, up to its default
        // timeout.
        QTRY_VERIFY(window.hidden);
        QVERIFY(rule.hiddenInTray());

        // A right-button release leaves the window in the tray; only a left one brings it back.
        rule.trayMouseUp(cSysTray::Right);
        QVERIFY(window.hidden);
        rule.trayMouseUp(cSysTray::Left);
        QCOMPARE(window.restored, 1);
        QVERIFY(!rule.hiddenInTray());
        rule.trayMouseUp(cSysTray::Left); // shown already: nothing to bring back
        QCOMPARE(window.restored, 1);

        // Later minimises of the run stay on the taskbar.
        window.minimised = true;
        // After processEvents the window must still not be hidden. It is still minimised, though,
        // so a left click restores it again, making two restores.
        rule.minimised();
        QCoreApplication::processEvents();
        QVERIFY(!window.hidden);
        rule.trayMouseUp(cSysTray::Left);
        QCOMPARE(window.restored, 2);
    }

    void whenTheWindowStaysOnTheTaskbar_data()
    {
        QTest::addColumn<bool>("trayHost");
        QTest::addColumn<bool>("clickFirst");
        QTest::addColumn<bool>("closing");
        // Three ways the window stays on the taskbar: there is no tray host, a click brings it
        // back before the deferred hide, or the minimise comes after closing() was called.
        QTest::newRow("no tray host") << false << false << false;
        QTest::newRow("clicked back before it was hidden") << true << true << false;
        QTest::newRow("minimised while closing") << true << false << true;
    }
    void whenTheWindowStaysOnTheTaskbar()
    {
        QFETCH(bool, trayHost);
        QFETCH(bool, clickFirst);
        QFETCH(bool, closing);
        FakeWindow window;
        cSysTray tray;
        TrayMinimise rule(window, tray, [trayHost] { return trayHost; });
        if (closing)
            rule.closing();
        window.minimised = true;
        rule.minimised();
        // The click lands before processEvents, so before the deferred hide could run.
        if (clickFirst)
            rule.trayMouseUp(cSysTray::Left);
        QCoreApplication::processEvents();
        QVERIFY(!window.hidden);
    }

    void startWithTheSession_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("restoring");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<bool>>("offered");
        const QString program = QStringLiteral("/opt/pictavo/bin/pictavo");
        // Ticking or clearing calls the autostart service with the program path, stores On or Off,
        // and passes the new state to the callback. When restoring, nothing is called, stored or
        // passed.
        QTest::newRow("ticked") << true << false << QStringList{QStringLiteral("enable ") + program}
                                << QStringLiteral("On") << QList<bool>{true};
        QTest::newRow("cleared") << false << false
                                 << QStringList{QStringLiteral("disable ") + program}
                                 << QStringLiteral("Off") << QList<bool>{false};
        QTest::newRow("restored ticked")
            << true << true << QStringList() << QString() << QList<bool>{};
        QTest::newRow("restored clear")
            << false << true << QStringList() << QString() << QList<bool>{};
    }
    void startWithTheSession()
    {
        QFETCH(bool, on);
        QFETCH(bool, restoring);
        QFETCH(QStringList, calls);
        QFETCH(QString, stored);
        QFETCH(QList<bool>, offered);
        CollectionFixture f;
        QList<bool> offers;
        StartWithSession rule(
            {f.store, f.errors, f.fakes.autostart, QStringLiteral("/opt/pictavo/bin/pictavo")},
            [&offers](bool offer) { offers.append(offer); });
        rule.toggled(on, restoring);
        QCOMPARE(f.fakes.autostart.calls, calls);
        QCOMPARE(f.fakes.settings.values.value(QStringLiteral("Windows Startup")), stored);
        QCOMPARE(offers, offered);
        // No message boxes appear when the service succeeds.
        QCOMPARE(f.fakes.dialogs.messages().size(), 0);
    }

    void aRefusedAutostartEntryIsReportedWithItsPath()
    {
        CollectionFixture f;
        // With refuse set, the fake autostart service fails both the enable call and the disable
        // call.
        f.fakes.autostart.refuse = true;
        StartWithSession rule(
            {f.store, f.errors, f.fakes.autostart, QStringLiteral("/opt/p/pictavo")}, [](bool) {});
        rule.toggled(true, false);
        rule.toggled(false, false);
        const auto boxes = f.fakes.dialogs.messages();
        QCOMPARE(boxes.size(), 2);
        // Each report carries the program path and a location label, and the label differs between
        // enabling and disabling.
        QVERIFY(boxes[0].text.contains(
            QStringLiteral("Could not register /opt/p/pictavo to start with the session")));
        QVERIFY(boxes[0].text.contains(QStringLiteral("Form1.Check3_Click at line 3")));
        QVERIFY(boxes[1].text.contains(
            QStringLiteral("Could not stop /opt/p/pictavo starting with the session")));
        QVERIFY(boxes[1].text.contains(QStringLiteral("Form1.Check3_Click at line 7")));
        // The choice is kept all the same, as the box shows it.
        QCOMPARE(f.fakes.settings.values.value(QStringLiteral("Windows Startup")),
                 QStringLiteral("Off"));
    }

    void startUpRestoresTheStoredStateIntoTheWindow()
    {
        LifetimeRig r;
        r.fakes.settings.values = {
            {QStringLiteral("Image Files"), QStringLiteral("/p/a.jpg||MySeparator||/p/b.jpg")},
            {QStringLiteral("Listview5"), QStringLiteral("/p/A/; ;/p/B/")},
            {QStringLiteral("Option1"), QStringLiteral("False")},
            {QStringLiteral("Option2"), QStringLiteral("True")},
            {QStringLiteral("Option3"), QStringLiteral("False")},
            {QStringLiteral("Weekly Time"), QStringLiteral("8:00:00 AM")},
            {QStringLiteral("Weekly"), QStringLiteral("Friday")},
            {QStringLiteral("Check1"), QStringLiteral("0")},
            {QStringLiteral("Text2"), QStringLiteral("45")},
            {QStringLiteral("StartStopState"), QStringLiteral("Off")},
            {QStringLiteral("Windows Startup"), QStringLiteral("On")},
            {QStringLiteral("Minimized"), QStringLiteral("On")}};
        // Form_Load returns true when start-up goes ahead; the other-copy test below shows it
        // returning false.
        QVERIFY(r.lifetime.Form_Load());
        QVERIFY(!r.lifetime.loading());
        QCOMPARE(r.window.title, QStringLiteral("Pictavo"));
        // The stored session and minimised settings come back as the two start-up options, and
        // startMinimised follows the tray option.
        QVERIFY(r.window.withSession && r.window.inTray);
        QVERIFY(r.lifetime.startMinimised());
        QCOMPARE(r.window.chosen, SwitchingControls::Mode::Daily);
        QCOMPARE(r.window.day, QStringLiteral("Friday"));
        QCOMPARE(r.window.time, QTime(8, 0));
        QVERIFY(!r.window.random);
        QCOMPARE(r.window.boxes[1], QStringLiteral("45"));
        // With the stored Off state, switching stays stopped: the caption still offers to turn it
        // on and the timer is idle.
        QCOMPARE(r.window.onOff, QStringLiteral("Turn On"));
        QCOMPARE(r.window.status, QStringLiteral("Off."));
        QVERIFY(!r.timer.isActive());
        QVERIFY(r.tray.InTray());
        // The stored files text is split on its separator marker, and the playlist is filled with
        // the same paths in the same order.
        QCOMPARE(r.files.texts(),
                 (QStringList{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")}));
        QCOMPARE(r.folders.texts(),
                 (QStringList{QStringLiteral("/p/A/"), QStringLiteral("/p/B/")}));
        QCOMPARE(r.playlist.texts(), r.files.texts());
        QCOMPARE(r.queue.position(), 1);
        QCOMPARE(r.fakes.dialogs.messages().size(), 0);
    }

    void anotherCopyRunning()
    {
        LifetimeRig r;
        // held makes the instance lock report another running copy, so start-up stops before
        // writing any setting or putting the icon in the tray.
        r.fakes.instanceLock.held = true;
        QVERIFY(!r.lifetime.Form_Load());
        QVERIFY(r.fakes.settings.writes.isEmpty());
        QVERIFY(!r.tray.InTray());
    }

    void closeStoresBothListsOnceAndEnds()
    {
        LifetimeRig r;
        QVERIFY(r.lifetime.Form_Load());
        r.files.addMany({QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.jpg")});
        r.folders.add(QStringLiteral("/p/F/"));
        // A timer interval is set before closing, and the timer must not be active once close is
        // done.
        r.switcher.setTimerInterval(1000);
        r.lifetime.Form_QueryUnload();
        QVERIFY(r.lifetime.closing());
        // Both lists are written back in their stored formats; a single folder is written with no
        // separator.
        QCOMPARE(r.fakes.settings.values.value(QStringLiteral("Image Files")),
                 QStringLiteral("/p/1.jpg||MySeparator||/p/2.jpg"));
        QCOMPARE(r.fakes.settings.values.value(QStringLiteral("Listview5")),
                 QStringLiteral("/p/F/"));
        QVERIFY(!r.timer.isActive());
        QVERIFY(!r.tray.InTray());
        // ended counts how often the program was told to end.
        QCOMPARE(r.fakes.ended, 1);

        // Ending is under way: a second request and a minimise change nothing.
        const qsizetype writes = r.fakes.settings.writes.size();
        // A second close request must neither end the program again nor write any more settings.
        r.lifetime.Form_QueryUnload();
        QCOMPARE(r.fakes.ended, 1);
        QCOMPARE(r.fakes.settings.writes.size(), writes);
        r.window.minimised = true;
        // Once closing, a minimise must not send the window to the tray.
        r.trayMinimise.minimised();
        QCoreApplication::processEvents();
        QVERIFY(!r.window.hidden);
    }
};

QTEST_MAIN(TestWindowRules)
#include "tst_windowrules.moc"

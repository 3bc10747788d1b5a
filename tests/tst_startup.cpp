/*
 * Drives the main form through start-up, closing, tray, help, skin, pointer and request handling
 * against fake services, and checks both the widgets and what the fakes recorded. Most tests use
 * the Started fixture, which seeds the fake settings store and a Samples folder, then constructs
 * Form1 and runs Form_Load, so each test begins from a loaded form. Tests that must change the
 * services before construction, or must see a failed load, build FakeServices and Form1
 * themselves. Assertions read controls through FormControls and inspect the fakes: settings values
 * and writes, autostart calls, dialog messages and applied wallpapers.
 */
#include "Fakes.h"
#include "FormControls.h"
#include "app/Form1.h"
#include "collection/Scramble.h"
#include "desktop/cSysTray.h"
#include "platform/ListControl.h"
#include "platform/Pointer.h"
#include "switching/Switcher.h"

#include <QtTest>

namespace {
// Fixture that owns the fakes and the loaded form; fakes is declared before form, so the form is
// destroyed before the fakes it was built from.
struct Started
{
    // Seeds the store and creates one file per sample name before constructing the form, so that
    // Form_Load sees them; the result of Form_Load is kept in loaded rather than asserted, leaving
    // each test to check it.
    explicit Started(const QHash<QString, QString>& stored = {}, const QStringList& samples = {})
    {
        fakes.settings.values = stored;
        // The Samples folder is created even when no names are given, so every start finds the
        // folder, possibly empty.
        QDir(fakes.programFolder.path()).mkpath(QStringLiteral("Samples"));
        for (const QString& name : samples) {
            QFile file(fakes.programFolder.filePath(QStringLiteral("Samples/") + name));
            // Opening for writing creates an empty file; only the file's existence is set up here.
            file.open(QIODevice::WriteOnly);
        }
        form = std::make_unique<Form1>(fakes.services);
        loaded = form->Form_Load();
    }
    FakeServices fakes;
    std::unique_ptr<Form1> form;
    bool loaded = false;
    // Builds a fresh FormControls view over the form on each call.
    FormControls ui() { return FormControls(*form); }
};
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With nothing stored, every default is checked: captions, timer, tray, lists, schedule and
    // boxes. The three sample files must appear in the stored Snapshot, restored controls must
    // have written themselves back, and neither autostart nor a question dialog may be touched.
    void firstStartWithAnEmptyStore()
    {
        Started s({}, {QStringLiteral("a.jpg"), QStringLiteral("b.bmp"), QStringLiteral("c.gif")});
        QVERIFY(s.loaded);
        QVERIFY(!s.form->LoadingFlag());
        QCOMPARE(s.form->windowTitle(), QStringLiteral("Pictavo"));
        // The program's icon, drawn, at the sizes window managers ask for.
        for (const int size : {16, 32, 48})
            QCOMPARE(s.form->windowIcon().pixmap(size).size(), QSize(size, size));
        QCOMPARE(s.ui().PushButton4->text(), QStringLiteral("Turn Off"));
        QVERIFY(s.form->Timer1().isActive());
        QCOMPARE(s.form->Timer1().interval(), 1000);
        QVERIFY(s.form->cSysTray1().InTray());
        QCOMPARE(s.form->cSysTray1().TrayTip(), QStringLiteral("Pictavo"));
        QVERIFY(!s.ui().Check3->isChecked());
        QVERIFY(!s.ui().Check8->isChecked());
        QCOMPARE(s.form->ListView1().count(), 0);
        QCOMPARE(s.form->ListView5().count(), 0);
        QCOMPARE(s.form->ListView3().count(), 0);
        QCOMPARE(s.form->PlaylistPosition(), 0);
        QVERIFY(s.ui().Option3->isChecked());
        QCOMPARE(s.ui().Text1->text(), QStringLiteral("0"));
        QCOMPARE(s.ui().Text2->text(), QStringLiteral("30"));
        QCOMPARE(s.ui().Text3->text(), QStringLiteral("0"));
        QVERIFY(s.ui().Check1->isChecked());
        QCOMPARE(s.ui().cboWeekly->currentText(), QStringLiteral("Monday"));
        QCOMPARE(s.ui().dtpWeekly->time(), QTime(9, 0));
        // Snapshot is stored scrambled; unscrambling it with the key given here yields a
        // '|'-separated list, so three sample files give three pieces.
        const QStringList samples =
            unscrambleFromStore(s.fakes.settings.values.value(QStringLiteral("Snapshot")),
                                "quillbox")
                .split(QLatin1Char('|'));
        QCOMPARE(samples.size(), 3);
        // The restored controls wrote themselves back.
        QCOMPARE(s.fakes.settings.values.value(QStringLiteral("Option3")), QStringLiteral("True"));
        QCOMPARE(s.fakes.settings.values.value(QStringLiteral("Text2")), QStringLiteral("30"));
        QCOMPARE(s.fakes.settings.values.value(QStringLiteral("Weekly Time")),
                 QStringLiteral("9:00:00 AM"));
        QVERIFY(s.fakes.autostart.calls.isEmpty());
        QCOMPARE(s.fakes.dialogs.asked.size(), 0);
    }

    // A held instance lock makes Form_Load return false before any setting is written, the tray
    // icon is added or the timer is started.
    void aSecondCopyEndsAtOnceTouchingNothing()
    {
        FakeServices fakes;
        fakes.instanceLock.held = true;
        Form1 form(fakes.services);
        QVERIFY(!form.Form_Load());
        QVERIFY(fakes.settings.writes.isEmpty());
        QVERIFY(!form.cSysTray1().InTray());
        QVERIFY(!form.Timer1().isActive());
    }

    // Later starts are heard as soon as the lock is this copy's, before start-up stops to
    // report anything; a copy that does not get the lock never listens.
    void laterStartsAreHeardFromTheLockOn_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("the lock taken") << false;
        QTest::newRow("another copy's lock") << true;
    }
    // The instanceLockTaken hook records how many messages had been shown when it fired. With a
    // free lock it fires once, with 0 messages, and the one report caused by the bad Check1 value
    // comes only afterwards; with a held lock the hook never fires and nothing is reported.
    void laterStartsAreHeardFromTheLockOn()
    {
        QFETCH(bool, held);
        FakeServices fakes;
        fakes.instanceLock.held = held;
        // An unconvertible Check1 value makes load report once, so the hook's timing relative to
        // reports becomes visible.
        fakes.settings.values = {{QStringLiteral("Check1"), QStringLiteral("x")}};
        QList<qsizetype> reportsBefore;
        fakes.services.instanceLockTaken = [&] {
            reportsBefore << fakes.dialogs.messages().size();
        };
        Form1 form(fakes.services);
        QCOMPARE(form.Form_Load(), !held);
        QCOMPARE(reportsBefore, held ? QList<qsizetype>() : QList<qsizetype>{0});
        QCOMPARE(fakes.dialogs.messages().size(), held ? 0 : 1);
    }

    void onOffState_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("ticking");
        QTest::newRow("On") << "On"
                            << "Turn Off"
                            << "On. Next change will occur in:" << true;
        QTest::newRow("Off") << "Off"
                             << "Turn On"
                             << "Off." << false;
        // Only the exact text Off turns the program off: lower-case off keeps the On frame title,
        // yet the button reads Turn On and the timer does not run.
        QTest::newRow("lower-case off changes nothing")
            << "off"
            << "Turn On"
            << "On. Next change will occur in:" << false;
    }
    void onOffState()
    {
        QFETCH(QString, stored);
        QFETCH(QString, caption);
        QFETCH(QString, frame);
        QFETCH(bool, ticking);
        Started s({{QStringLiteral("StartStopState"), stored}});
        QCOMPARE(s.ui().PushButton4->text(), caption);
        QCOMPARE(s.ui().Frame2->title(), frame);
        QCOMPARE(s.form->Timer1().isActive(), ticking);
    }

    // Every stored key is set at once, so that the lists, the option choice, the weekly schedule
    // and both start-up boxes are seen restored together.
    void storedListsAndScheduleComeBack()
    {
        // File entries are joined by ||MySeparator|| and folder entries by ';'; the blank " "
        // piece between the two folders is dropped, leaving two folders.
        Started s(
            {{QStringLiteral("Image Files"), QStringLiteral("/p/a.jpg||MySeparator||/p/b.jpg")},
             {QStringLiteral("Listview5"), QStringLiteral("/p/A/; ;/p/B/")},
             {QStringLiteral("Option1"), QStringLiteral("False")},
             {QStringLiteral("Option2"), QStringLiteral("True")},
             {QStringLiteral("Option3"), QStringLiteral("False")},
             {QStringLiteral("Weekly Time"), QStringLiteral("8:00:00 AM")},
             {QStringLiteral("Weekly"), QStringLiteral("Friday")},
             {QStringLiteral("Check1"), QStringLiteral("0")},
             {QStringLiteral("Windows Startup"), QStringLiteral("On")},
             {QStringLiteral("Minimized"), QStringLiteral("On")}});
        QCOMPARE(s.form->ListView1().texts(),
                 (QStringList{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")}));
        QCOMPARE(s.form->ListView5().texts(),
                 (QStringList{QStringLiteral("/p/A/"), QStringLiteral("/p/B/")}));
        // After load, ListView3 holds the same entries as ListView1.
        QCOMPARE(s.form->ListView3().texts(), s.form->ListView1().texts());
        QCOMPARE(s.form->PlaylistPosition(), 1);
        QVERIFY(s.ui().Option2->isChecked());
        // With Option2 chosen, the weekday box is disabled.
        QVERIFY(!s.ui().cboWeekly->isEnabled());
        // 82800 is 23 × 3600: from 09:00, the next 08:00 is 23 hours ahead.
        QCOMPARE(s.form->switcher().TotalSeconds, 82800); // chosen 08:00 at 09:00
        QCOMPARE(s.ui().cboWeekly->currentText(), QStringLiteral("Friday"));
        QVERIFY(!s.ui().Check1->isChecked());
        QVERIFY(s.ui().Check3->isChecked());
        QVERIFY(s.ui().Check8->isChecked());
        QVERIFY(s.fakes.autostart.calls.isEmpty()); // restoring the box never touches the entry
    }

    // Each row stores one list in which some entries cannot be paths; kept is what survives load,
    // and named is the wording the single report must contain.
    void storedEntriesThatCannotBePathsAreLeftOut_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("named"); // what the one report must show
        // A slash followed by five million x characters, 5,000,001 characters in all.
        const QString giant = QStringLiteral("/") + QString(5'000'000, QLatin1Char('x'));
        QTest::newRow("a 5 MB file entry")
            << QStringLiteral("Image Files")
            << QStringLiteral("/p/a.jpg||MySeparator||") + giant +
                   QStringLiteral("||MySeparator||/p/b.jpg")
            << QStringList{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")}
            << QStringLiteral("1 entry longer than any path can be");
        QTest::newRow("a 5 MB folder entry")
            << QStringLiteral("Listview5") << QStringLiteral("/p/A/;") + giant
            << QStringList{QStringLiteral("/p/A/")}
            << QStringLiteral("1 entry longer than any path can be");
        // What a folder named "semi;dir" would come back as.
        QTest::newRow("a folder name that held the separator")
            << QStringLiteral("Listview5") << QStringLiteral("/p/A/;/p/semi;dir/;/p/B/")
            << QStringList{QStringLiteral("/p/A/"), QStringLiteral("/p/semi"),
                           QStringLiteral("/p/B/")}
            << QStringLiteral("1 entry not a full folder path (\"dir/\")");
        // The pieces a/ and b are relative, so they are dropped along with the giant entry, and
        // one report counts both kinds in a single sentence.
        QTest::newRow("relative pieces, and a giant one")
            << QStringLiteral("Listview5") << QStringLiteral("a/;/p/A/;b;") + giant
            << QStringList{QStringLiteral("/p/A/")}
            << QStringLiteral("1 entry longer than any path can be and 2 entries not a full "
                              "folder path (\"a/\", \"b\")");
    }
    void storedEntriesThatCannotBePathsAreLeftOut()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QStringList, kept);
        QFETCH(QString, named);
        Started s({{key, stored}});
        // Image Files loads into ListView1; the other key used here, Listview5, loads into
        // ListView5.
        ListControl& list =
            key == QStringLiteral("Image Files") ? s.form->ListView1() : s.form->ListView5();
        QCOMPARE(list.texts(), kept);
        QCOMPARE(s.fakes.dialogs.messages().size(), 1);
        const QString text = s.fakes.dialogs.messages().first().text;
        // Only the prefix is compared, and a failure prints at most 300 characters, so a giant
        // entry cannot flood the log.
        QVERIFY2(text.startsWith(QStringLiteral("The stored list \"%1\" held %2.").arg(key, named)),
                 qPrintable(text.left(300)));
    }

    // Two unconvertible values give two reports; the first names where in Form_Load the conversion
    // failed, and Option3's default shows that loading went on past both.
    void aValueThatDoesNotConvertCostsOneReport()
    {
        Started s({{QStringLiteral("Weekly Time"), QStringLiteral("teatime")},
                   {QStringLiteral("Check1"), QStringLiteral("x")}});
        QCOMPARE(s.fakes.dialogs.messages().size(), 2);
        QVERIFY(s.fakes.dialogs.messages()[0].text.contains(
            QStringLiteral("in Pictavo2021/08/31.Form1.Form_Load at line 19")));
        QVERIFY(s.ui().Option3->isChecked()); // the rest went on
    }

    // Ticking Check3 reveals Check8, and the Minimized setting follows Check8. Unticking Check3
    // also unticks and hides Check8, stores Off for both settings, and makes autostart record an
    // enable and then a disable of the program path.
    void startWithTheSession()
    {
        Started s;
        s.ui().Check3->setChecked(true);
        QVERIFY(s.ui().Check8->isVisibleTo(s.form.get()));
        s.ui().Check8->setChecked(true);
        QCOMPARE(s.fakes.settings.values.value(QStringLiteral("Minimized")), QStringLiteral("On"));
        s.ui().Check3->setChecked(false);
        QVERIFY(!s.ui().Check8->isChecked());
        QVERIFY(!s.ui().Check8->isVisibleTo(s.form.get()));
        QCOMPARE(s.fakes.settings.values.value(QStringLiteral("Minimized")), QStringLiteral("Off"));
        QCOMPARE(s.fakes.settings.values.value(QStringLiteral("Windows Startup")),
                 QStringLiteral("Off"));
        // The program path the autostart fake is given: pictavo inside the fake program folder.
        const QString program = s.fakes.programFolder.path() + QStringLiteral("/pictavo");
        QCOMPARE(s.fakes.autostart.calls, (QStringList{QStringLiteral("enable ") + program,
                                                       QStringLiteral("disable ") + program}));
        // Ticking Check3 again shows Check8, but does not tick it again.
        s.ui().Check3->setChecked(true);
        QVERIFY(s.ui().Check8->isVisibleTo(s.form.get()));
        QVERIFY(!s.ui().Check8->isChecked());
    }

    void closingStoresBothListsAndEnds()
    {
        Started s;
        s.form->ListView1().addMany(
            {QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.jpg"), QStringLiteral("/p/3.jpg")});
        s.form->ListView5().add(QStringLiteral("/p/F/"));
        // Closing stores both lists, stops the timer, removes the tray icon and calls the
        // services' end exactly once, all without asking a question.
        s.form->close();
        QCOMPARE(s.fakes.settings.values.value(QStringLiteral("Image Files")),
                 QStringLiteral("/p/1.jpg||MySeparator||/p/2.jpg||MySeparator||/p/3.jpg"));
        QCOMPARE(s.fakes.settings.values.value(QStringLiteral("Listview5")),
                 QStringLiteral("/p/F/"));
        QVERIFY(!s.form->Timer1().isActive());
        QVERIFY(!s.form->cSysTray1().InTray());
        QCOMPARE(s.fakes.ended, 1);
        // value() returns an empty QString for a missing key, so StartStopState was either never
        // stored or stored empty.
        QCOMPARE(s.fakes.settings.values.value(QStringLiteral("StartStopState")), QString());
        QVERIFY(s.fakes.dialogs.asked.isEmpty());
    }

    void closingWithEmptyListsStoresEmptyText()
    {
        Started s({{QStringLiteral("Image Files"), QStringLiteral("/p/a.jpg")}});
        s.form->ListView1().clear();
        // Form_QueryUnload alone stores the lists; the emptied file list replaces the stored entry
        // with empty text.
        s.form->Form_QueryUnload();
        QCOMPARE(s.fakes.settings.values.value(QStringLiteral("Image Files")), QString());
        QCOMPARE(s.fakes.settings.values.value(QStringLiteral("Listview5")), QString());
    }

    // PushButton6 shows exactly two plain boxes: a contact line, then the hotkey list with lines
    // joined by \r.
    void helpShowsTwoMessages()
    {
        Started s;
        s.ui().PushButton6->click();
        const auto boxes = s.fakes.dialogs.messages();
        QCOMPARE(boxes.size(), 2);
        QVERIFY(boxes[0].text.startsWith(
            QStringLiteral("Questions? Please contact Team Trelvane at ")));
        QCOMPARE(boxes[1].text,
                 QStringLiteral(
                     "Set Desktop Image To Blank = Ctrl+Shift+B\rTurn On /  Turn Off (Toggle) = "
                     "Ctrl+Shift+T\rChange Background (Test) = Ctrl+Shift+C"));
        for (const auto& box : boxes) {
            QCOMPARE(box.title, QStringLiteral("Pictavo"));
            QCOMPARE(box.icon, Dialogs::Icon::None);
        }
    }

    // A file x/o.cjs in the program folder is applied verbatim as the form's style sheet, and the
    // window colour is made the button colour; without the file, the style sheet stays empty.
    void aSkinFileBesideTheProgramIsApplied()
    {
        FakeServices fakes;
        QDir(fakes.programFolder.path()).mkpath(QStringLiteral("x"));
        QFile skin(fakes.programFolder.filePath(QStringLiteral("x/o.cjs")));
        QVERIFY(skin.open(QIODevice::WriteOnly));
        skin.write("QPushButton { font-weight: bold; }");
        skin.close();
        Form1 form(fakes.services);
        QVERIFY(form.Form_Load());
        QCOMPARE(form.styleSheet(), QStringLiteral("QPushButton { font-weight: bold; }"));
        // Window and Button roles share one colour once a skin is applied.
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));

        Started plain; // no skin file: colours stay as designed
        QVERIFY(plain.form->styleSheet().isEmpty());
    }

    // TrayTip has its own default and keeps at most 127 characters, cutting anything longer.
    // Adding to the tray twice emits one change, a null icon leaves the current icon, and Trigger
    // and Context become Left and Right MouseUp signals.
    void trayControl()
    {
        cSysTray tray;
        QCOMPARE(tray.TrayTip(), QStringLiteral("Telnet Server"));
        const QString tip127(127, QLatin1Char('t'));
        tray.setTrayTip(tip127);
        QCOMPARE(tray.TrayTip(), tip127);
        tray.setTrayTip(tip127 + QStringLiteral("cut"));
        QCOMPARE(tray.TrayTip(), tip127);
        // The spy is attached after the tip changes, so it counts only the tray changes below.
        QSignalSpy changes(&tray, &cSysTray::propertyChanged);
        tray.setInTray(true);
        tray.setInTray(true);
        QCOMPARE(changes.count(), 1); // added once
        QVERIFY(tray.iconShown());
        tray.setTrayIcon(QIcon()); // not a picture: ignored
        QVERIFY(!tray.TrayIcon().isNull());
        QSignalSpy up(&tray, &cSysTray::MouseUp);
        tray.RaiseTrayEvent(QSystemTrayIcon::Trigger);
        tray.RaiseTrayEvent(QSystemTrayIcon::Context);
        QCOMPARE(up.count(), 2);
        QCOMPARE(up[0][0].toInt(), int(cSysTray::Left));
        QCOMPARE(up[1][0].toInt(), int(cSysTray::Right));
        tray.setInTray(false);
        QVERIFY(!tray.iconShown());
    }

    // A left click (Trigger) restores only a minimised window; a window already shown stays as it
    // is, and a right click (Context) does nothing.
    void aLeftClickOnTheTrayRestoresOnlyAMinimisedWindow()
    {
        Started s;
        s.form->show();
        // Waits for the window to be exposed, so that minimising and restoring act on a window
        // already on screen; QTRY_VERIFY then polls because minimising is asynchronous.
        QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
        s.form->cSysTray1().RaiseTrayEvent(QSystemTrayIcon::Trigger);
        QVERIFY(s.form->isVisible() && !s.form->isMinimized());
        s.form->showMinimized();
        QTRY_VERIFY(s.form->isMinimized());
        s.form->cSysTray1().RaiseTrayEvent(QSystemTrayIcon::Context); // right button: nothing
        QVERIFY(s.form->isMinimized());
        s.form->cSysTray1().RaiseTrayEvent(QSystemTrayIcon::Trigger);
        QTRY_VERIFY(!s.form->isMinimized());
    }

    // What a later start of the program asks for is answered with what came of it.
    void requestsOfLaterStartsSayWhatHappened_data()
    {
        // Each row gives the stored list, an optional failure for the wallpaper fake, the request
        // bytes, the exact reply, how many pictures were applied and how many dialogs appeared.
        QTest::addColumn<QString>("files");    // the stored file list
        QTest::addColumn<QString>("failWith"); // what setting the picture fails with, if it does
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("applied");
        QTest::addColumn<int>("boxes");
        const QString one = QStringLiteral("/p/a.jpg");
        const QString broken = QStringLiteral("the file does not exist");
        QTest::newRow("next") << one << QString() << QByteArray("next") << QByteArray("done") << 1
                              << 0;
        QTest::newRow("next with empty lists")
            << QString() << QString() << QByteArray("next")
            << QByteArray("failed the background was not changed: the lists hold no pictures") << 0
            << 0;
        QTest::newRow("next to a picture that can't be shown")
            << one << broken << QByteArray("next")
            << QByteArray("failed the background was not changed: the file does not exist") << 0
            << 1;
        QTest::newRow("blank") << QString() << QString() << QByteArray("blank")
                               << QByteArray("done") << 1 << 0;
        // A two-line failure comes back with its newline turned into a space in the reply, while a
        // dialog is still shown.
        QTest::newRow("blank that can't be shown")
            << QString() << QStringLiteral("a picture\nof two lines") << QByteArray("blank")
            << QByteArray("failed the desktop was not set to the blank image: a picture of two "
                          "lines")
            << 0 << 1;
        // toggle replies with the new state: a start with nothing stored is On, so toggling gives
        // off and applies no picture.
        QTest::newRow("toggle") << one << QString() << QByteArray("toggle") << QByteArray("off")
                                << 0 << 0;
        // An unknown request is refused without applying anything or showing a dialog.
        QTest::newRow("unknown") << one << QString() << QByteArray("reboot")
                                 << QByteArray("refused") << 0 << 0;
    }
    void requestsOfLaterStartsSayWhatHappened()
    {
        QFETCH(QString, files);
        QFETCH(QString, failWith);
        QFETCH(QByteArray, request);
        Started s({{QStringLiteral("Image Files"), files}});
        s.fakes.wallpaper.failPictureWith = failWith;
        // QTEST compares each value with the named column of the current row.
        QTEST(s.form->carryOut(request), "answer");
        QTEST(int(s.fakes.wallpaper.applied.size()), "applied");
        QTEST(int(s.fakes.dialogs.asked.size()), "boxes");
    }

    // Even when the form is hidden, show replies only once the window is visible and not
    // minimised.
    void showAnswersOnceTheWindowIsOnTheScreen()
    {
        Started s;
        s.form->hide();
        QCOMPARE(s.form->carryOut("show"), QByteArray("shown"));
        QVERIFY(s.form->isVisible() && !s.form->isMinimized());
    }

    // Entering PushButton9 sets the Custom pointer and entering Frame4 sets Default. After
    // Hourglass is set directly, entering PushButton2 leaves Hourglass, and Check1 is not a listed
    // area, so entering it changes nothing.
    void pointers()
    {
        Started s;
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(s.ui().PushButton9, &enter);
        QCOMPARE(s.form->pointer().value(), int(Pointer::Custom));
        QCoreApplication::sendEvent(s.ui().Frame4, &enter);
        QCOMPARE(s.form->pointer().value(), int(Pointer::Default));
        s.form->pointer().set(Pointer::Hourglass);
        QCoreApplication::sendEvent(s.ui().PushButton2, &enter);
        QCOMPARE(s.form->pointer().value(), int(Pointer::Hourglass));
        s.form->pointer().set(Pointer::Default);
        QCoreApplication::sendEvent(s.ui().Check1, &enter); // not a listed area: no change
        QCOMPARE(s.form->pointer().value(), int(Pointer::Default));
    }
};

// Creates the application object and runs each private slot of TestStartup as a test, with each
// _data slot feeding rows to its namesake.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

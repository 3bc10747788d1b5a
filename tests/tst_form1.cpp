/*
 * Checks the main window against its design and drives it the way a user would. The checks cover
 * each control's parent, caption and place, the shortcuts, the schedule settings, drag and drop,
 * the list gestures, and what a screen reader is told. Read-only checks share one form built in
 * initTestCase. Checks that show the window, change its state or read what it saved build their
 * own Form1 over their own FakeServices, so the shared form and its fakes stay as designed.
 * Controls are found by object name, or through FormControls, which the checks use to reach them
 * directly.
 */
#include "Fakes.h"
#include "FormControls.h"
#include "app/Form1.h"
#include "platform/ListControl.h"

#include <QAccessible>
#include <QtTest>

// The main window as designed: every control at its place, with its caption.
class TestForm1 : public QObject
{
    Q_OBJECT

    FakeServices m_fakes;
    // Shared by the checks that only read the design. It is built once in initTestCase, so those
    // checks must not depend on the order they run in.
    std::unique_ptr<Form1> m_form;

private Q_SLOTS:
    // The form takes the fakes' services, so nothing it saves or applies reaches the real settings
    // or desktop.
    void initTestCase() { m_form = std::make_unique<Form1>(m_fakes.services); }

    void controlsAtTheirDesignedPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("twips");
        // One data row per control. The row is named after the control, and its designed rectangle
        // is given in twips as left, top, width and height.
        auto row = [](const char* name, const char* parent, const char* caption, int l, int t,
                      int w, int h) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent)
                                << QString::fromLatin1(caption) << QRect(l, t, w, h);
        };
        // At 15 twips per pixel this frame is expected at 8, 8 with size 520 by 56.
        row("Frame2", "Form1", "On. Next change will occur in:", 120, 120, 7800, 840);
        row("ProgressBar1", "Frame2", "", 240, 285, 7320, 405);
        row("ListView1", "Form1", "", 120, 1080, 6840, 2535);
        row("PushButton1", "Form1", "Move Up", 7080, 1080, 840, 1200);
        row("PushButton5", "Form1", "Move Down", 7080, 2400, 840, 1200);
        row("PushButton9", "Form1", "Add Image File(s)", 120, 3690, 3840, 405);
        row("PushButton7", "Form1", "Add All Image File(s) In Folder", 4080, 3690, 3840, 405);
        row("PushButton3", "Form1", "Clear List", 120, 4200, 3840, 405);
        row("PushButton8", "Form1", "Load Sample/Example Files", 4080, 4200, 3840, 405);
        row("PushButton6", "Form1", "Help", 120, 4710, 3840, 405);
        row("PushButton10", "Form1", "Set Desktop To Blank Image", 4080, 4710, 3840, 405);
        row("Frame3", "Form1", "Startup Option", 120, 5160, 7800, 720);
        row("Check3", "Frame3", "Load this software on Windows startup", 240, 300, 3690, 285);
        row("Check8", "Frame3", "Start in system tray", 4320, 300, 1980, 285);
        row("ListView5", "Form1", "", 8040, 120, 7800, 2115);
        row("PushButton15", "Form1", "Add Folder(s)", 8040, 2340, 3840, 405);
        row("PushButton21", "Form1", "Add All Subfolders In Folder", 12000, 2340, 3840, 405);
        row("Frame4", "Form1", "Switch Schedule", 8040, 2820, 7800, 1770);
        row("Option3", "Frame4", "Switch every:", 240, 345, 1455, 255);
        row("Text1", "Frame4", "", 1800, 300, 720, 345);
        row("Text2", "Frame4", "", 3480, 300, 720, 345);
        row("Text3", "Frame4", "", 5280, 300, 720, 345);
        row("Option2", "Frame4", "Daily:", 240, 795, 825, 255);
        row("dtpWeekly", "Frame4", "", 1800, 750, 5655, 405);
        row("Option1", "Frame4", " Weekly:", 240, 1300, 1185, 255);
        row("cboWeekly", "Frame4", "", 1800, 1255, 5655, 345);
        row("Frame1", "Form1", "Random Option", 8040, 4635, 7800, 720);
        row("Check1", "Frame1", "Show wallpaper in random order", 240, 300, 3690, 285);
        row("PushButton4", "Form1", "Turn On", 8040, 5470, 3840, 405);
        row("PushButton2", "Form1", "Change Background Now (Test)", 12000, 5470, 3840, 405);
    }
    // Each row checks that the named control exists, sits in the designed parent, fills its
    // designed rectangle and shows its caption.
    void controlsAtTheirDesignedPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, caption);
        QFETCH(QRect, twips);
        auto* widget = m_form->findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        // Twips become pixels by dividing by 15 and rounding. For example, 7320 wide gives 488,
        // and 285 gives 19.
        const QRect pixels(qRound(twips.x() / 15.0), qRound(twips.y() / 15.0),
                           qRound(twips.width() / 15.0), qRound(twips.height() / 15.0));
        QCOMPARE(widget->geometry(), pixels);
        QString shown;
        // Only group boxes and buttons carry a caption here. For any other widget the shown text
        // stays empty, which matches the empty caption in those rows.
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            shown = box->title();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            shown = button->text();
        QCOMPARE(shown, caption);
    }

    void labelsOfTheIntervalBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("leftTwips");
        // These are the unit labels written after the three interval boxes. Each label's left edge
        // is given in twips.
        QTest::newRow("hours") << "Label1"
                               << "hour/s" << 2640;
        QTest::newRow("minutes") << "Label2"
                                 << "minute/s" << 4320;
        QTest::newRow("seconds") << "Label3"
                                 << "second/s" << 6120;
    }
    void labelsOfTheIntervalBoxes()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, leftTwips);
        // Integer division, so 2640 twips gives x 176, and every label is expected at y 23
        // (345/15) with height 17 (255/15).
        auto* label = m_form->findChild<QLabel*>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->x(), leftTwips / 15);
        QCOMPARE(label->y(), 345 / 15);
        QCOMPARE(label->height(), 255 / 15);
    }

    void designValues()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Pictavo"));
        QCOMPARE(m_form->minimumSize(), QSize(1064, 399));
        QCOMPARE(m_form->maximumSize(), QSize(1064, 399));
        // The timer starts with no interval and is not running until the schedule is turned on.
        QCOMPARE(m_form->Timer1().interval(), 0);
        QVERIFY(!m_form->Timer1().isActive());
        QStringList days;
        // The day list is read back item by item, in order, so a missing, doubled or reordered day
        // makes the comparison fail.
        for (int i = 0; i < FormControls(*m_form).cboWeekly->count(); ++i)
            days << FormControls(*m_form).cboWeekly->itemText(i);
        QCOMPARE(days, (QStringList{QStringLiteral("Sunday"), QStringLiteral("Monday"),
                                    QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
                                    QStringLiteral("Thursday"), QStringLiteral("Friday"),
                                    QStringLiteral("Saturday")}));
        // The time is shown as twelve-hour time with seconds and an AM/PM marker.
        QCOMPARE(FormControls(*m_form).dtpWeekly->displayFormat(), QStringLiteral("hh:mm:ss AP"));
        // The playlist is a list of strings with no widget at all.
        QVERIFY(!m_form->findChild<QWidget*>(QStringLiteral("ListView3")));
        // ListView3 is reached through the form as a plain list and starts empty.
        QCOMPARE(m_form->ListView3().count(), 0);
        QCOMPARE(FormControls(*m_form).ListView1->model()->headerData(0, Qt::Horizontal),
                 QStringLiteral("Image File(s)"));
        // 6500 twips is 433 pixels after integer division.
        QCOMPARE(FormControls(*m_form).ListView1->columnWidth(0), 6500 / 15);
        QCOMPARE(FormControls(*m_form).ListView5->model()->headerData(0, Qt::Horizontal),
                 QStringLiteral("Image Folder(s)"));
    }

    void shortcutsWorkWhereverTheFocusIs_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("file list") << "ListView1";
        QTest::newRow("folder list") << "ListView5";
        QTest::newRow("hours box") << "Text1";
        QTest::newRow("day list") << "cboWeekly";
    }
    // Each row focuses a different control and checks that the window-wide shortcuts still fire
    // from there.
    void shortcutsWorkWhereverTheFocusIs()
    {
        QFETCH(QString, focus);
        // A form of its own, because this check shows the window and toggles the on/off state.
        FakeServices fakes;
        Form1 form(fakes.services);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* widget = form.findChild<QWidget*>(focus);
        widget->setFocus();
        // The caption is set first, so the toggle below always starts from the same known state.
        FormControls(form).PushButton4->setText(QStringLiteral("Turn On"));
        // Ctrl+Shift+T switches the schedule on, which the button shows by reading "Turn Off".
        QTest::keyClick(widget, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(FormControls(form).PushButton4->text(), QStringLiteral("Turn Off"));
        // With Alt added the chord must not match, so the caption has to stay unchanged.
        QTest::keyClick(widget, Qt::Key_T,
                        Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        QCOMPARE(FormControls(form).PushButton4->text(), QStringLiteral("Turn Off"));
        // Ctrl+Shift+B applies the blank picture, none.ico in the program folder, exactly once.
        QTest::keyClick(widget, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(fakes.wallpaper.applied,
                 QStringList{fakes.programFolder.path() + QStringLiteral("/none.ico")});
    }

    void scheduleControlsSaveAndEnable()
    {
        FakeServices fakes;
        Form1 form(fakes.services);
        // Choosing weekly enables both the day list and the time.
        FormControls(form).Option1->setChecked(true);
        QVERIFY(FormControls(form).cboWeekly->isEnabled() &&
                FormControls(form).dtpWeekly->isEnabled());
        // Daily needs only a time, so the day list is disabled while the time stays enabled.
        FormControls(form).Option2->setChecked(true);
        QVERIFY(!FormControls(form).cboWeekly->isEnabled() &&
                FormControls(form).dtpWeekly->isEnabled());
        // Each option button is saved as the text "True" or "False", and all three are rewritten
        // when one changes.
        QCOMPARE(fakes.settings.values.value(QStringLiteral("Option1")), QStringLiteral("False"));
        QCOMPARE(fakes.settings.values.value(QStringLiteral("Option2")), QStringLiteral("True"));
        QCOMPARE(fakes.settings.values.value(QStringLiteral("Option3")), QStringLiteral("False"));
        // Switch every uses the interval boxes only, so both the day list and the time are
        // disabled.
        FormControls(form).Option3->setChecked(true);
        QVERIFY(!FormControls(form).cboWeekly->isEnabled() &&
                !FormControls(form).dtpWeekly->isEnabled());
        // Every keystroke saves, so typing "45" writes "Text2=4" and then "Text2=45", in that
        // order.
        QTest::keyClicks(FormControls(form).Text2, QStringLiteral("45"));
        QCOMPARE(fakes.settings.writes.filter(QStringLiteral("Text2=")),
                 (QStringList{QStringLiteral("Text2=4"), QStringLiteral("Text2=45")}));
        // The list starts at Sunday, so index 5 is Friday. The day is saved by name, not by index.
        FormControls(form).cboWeekly->setCurrentIndex(5);
        QCOMPARE(fakes.settings.values.value(QStringLiteral("Weekly")), QStringLiteral("Friday"));
        // 21:05:07 is saved as twelve-hour time with no leading zero on the hour: "9:05:07 PM".
        FormControls(form).dtpWeekly->setTime(QTime(21, 5, 7));
        QCOMPARE(fakes.settings.values.value(QStringLiteral("Weekly Time")),
                 QStringLiteral("9:05:07 PM"));
        // The check box is saved as a number. After being ticked and then cleared, the stored
        // value is "0".
        FormControls(form).Check1->setChecked(true);
        FormControls(form).Check1->setChecked(false);
        QCOMPARE(fakes.settings.values.value(QStringLiteral("Check1")), QStringLiteral("0"));
    }

    void filesDroppedFromTheFileManager()
    {
        // Only the folder is created on disk. The file in it never exists.
        QTemporaryDir tree;
        QDir(tree.path()).mkpath(QStringLiteral("Pics"));
        FakeServices fakes;
        Form1 form(fakes.services);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QMimeData data;
        const QString folder = tree.filePath(QStringLiteral("Pics"));
        // The space in the name shows that the file URL is turned back into a local path.
        const QString file = tree.filePath(QStringLiteral("Pics/a b.jpg"));
        // Each list is given a file and a folder in the same drop.
        data.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(folder)});
        for (QTableView* list : {FormControls(form).ListView1, FormControls(form).ListView5}) {
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            // Drag events go to the viewport, which is where an item view receives them. The drop
            // only counts if the enter event was accepted.
            QCoreApplication::sendEvent(list->viewport(), &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(list->viewport(), &drop);
        }
        // The file list keeps both paths as dropped, in the order of the URLs.
        QCOMPARE(form.ListView1().texts(), (QStringList{file, folder}));
        // The folder list takes only the folder, and writes it with a trailing slash.
        QCOMPARE(form.ListView5().texts(), QStringList{folder + QLatin1Char('/')});
        QCOMPARE(form.ListView3().count(), 0); // a drop doesn't rebuild

        // Text with no URLs is not a file drop, so the enter event must be refused.
        QMimeData text;
        text.setText(QStringLiteral("not files"));
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton,
                                Qt::NoModifier);
        QCoreApplication::sendEvent(FormControls(form).ListView1->viewport(), &refused);
        QVERIFY(!refused.isAccepted());
    }

    void listGesturesOnTheShownLists()
    {
        FakeServices fakes;
        Form1 form(fakes.services);
        QStringList files;
        // The 60 entries run from /p/1.jpg to /p/60.jpg, so files[i] is entry i+1.
        for (int i = 1; i <= 60; ++i)
            files << QStringLiteral("/p/%1.jpg").arg(i);
        form.ListView1().addMany(files);
        form.ListView5().addMany({QStringLiteral("/a/"), QStringLiteral("/b/")});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTableView* list = FormControls(form).ListView1;
        QWidget* rows = list->viewport();
        // Rows are counted from 1, as the list's own indexes are, so row 1 is model row 0.
        const auto centre = [list](int row) {
            return list->visualRect(list->model()->index(row - 1, 0)).center();
        };
        // The left button is reported as held during the press and moves, and released on the
        // release event, as a real mouse reports it.
        const auto mouse = [rows](QEvent::Type type, QPoint at) {
            const Qt::MouseButtons held =
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, rows->mapToGlobal(at), Qt::LeftButton, held,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(rows, &event);
        };

        // A press picks a row up and carries it, swapping as it passes the others.
        mouse(QEvent::MouseButtonPress, centre(2));
        // Carrying entry 2 past entries 3 and 4 swaps it with each one in turn. That leaves 1, 3,
        // 4, 2, 5 at the top, with the carried entry selected at 4.
        mouse(QEvent::MouseMove, centre(3));
        mouse(QEvent::MouseMove, centre(4));
        mouse(QEvent::MouseButtonRelease, centre(4));
        QCOMPARE(form.ListView1().texts().mid(0, 5),
                 (QStringList{files[0], files[2], files[3], files[1], files[4]}));
        QCOMPARE(form.ListView1().selectedIndex(), 4);

        // Carried onto the last row in sight, the list shows the row after it.
        const int last = form.ListView1().lastVisible();
        // The window has to show more than four rows but not all 60, so there is a row below the
        // last one in sight.
        QVERIFY(last > 4 && last < 60);
        mouse(QEvent::MouseButtonPress, centre(last - 1));
        mouse(QEvent::MouseMove, centre(last));
        mouse(QEvent::MouseButtonRelease, centre(last));
        QCOMPARE(form.ListView1().selectedIndex(), last);
        // The row after the carried one (model index last, which is row last+1) is scrolled into
        // the viewport.
        QVERIFY(rows->rect().contains(list->visualRect(list->model()->index(last, 0))));

        // The buttons move the selected row and keep it selected and in sight.
        form.ListView1().select(60);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("PushButton1")),
                          Qt::LeftButton);
        // Move Up puts it at row 59 and keeps it selected. The row stays in the viewport.
        QCOMPARE(form.ListView1().text(59), files[59]);
        QCOMPARE(form.ListView1().selectedIndex(), 59);
        QVERIFY(rows->rect().contains(list->visualRect(list->model()->index(58, 0))));
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("PushButton5")),
                          Qt::LeftButton);
        // Move Down brings it back to row 60.
        QCOMPARE(form.ListView1().text(60), files[59]);
        QCOMPARE(form.ListView1().selectedIndex(), 60);

        // A double-click takes the selected file out; the file list has no keys of its own,
        // so Delete leaves it be. Delete takes the selected folder out.
        list->scrollToTop();
        // A press and release on row 1 selects it before the double-click.
        mouse(QEvent::MouseButtonPress, centre(1));
        mouse(QEvent::MouseButtonRelease, centre(1));
        QTest::mouseDClick(rows, Qt::LeftButton, Qt::NoModifier, centre(1));
        QCOMPARE(form.ListView1().count(), 59);
        // Row 1 held files[0] after the first drag, so removing it brings files[2] up to row 1.
        QCOMPARE(form.ListView1().text(1), files[2]);
        form.ListView1().select(2);
        // The count is unchanged after Delete on the file list.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(form.ListView1().count(), 59);
        QTableView* folders = FormControls(form).ListView5;
        form.ListView5().select(1);
        // Row 1 of the folder list is "/a/", so only "/b/" remains.
        QTest::keyClick(folders, Qt::Key_Delete);
        QCOMPARE(form.ListView5().texts(), QStringList{QStringLiteral("/b/")});
    }

    // A screen reader names the lists, and each interval box by the unit written after it.
    void theListsAndTheIntervalBoxesHaveNames_data()
    {
        // Each row gives the accessible name a screen reader is expected to read for that control.
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("name");
        QTest::newRow("file list") << "ListView1"
                                   << "Image files";
        QTest::newRow("folder list") << "ListView5"
                                     << "Image folders";
        QTest::newRow("hours") << "Text1"
                               << "hour/s";
        QTest::newRow("minutes") << "Text2"
                                 << "minute/s";
        QTest::newRow("seconds") << "Text3"
                                 << "second/s";
        QTest::newRow("daily time") << "dtpWeekly"
                                    << "Daily";
        QTest::newRow("weekly day") << "cboWeekly"
                                    << "Weekly day";
    }
    void theListsAndTheIntervalBoxesHaveNames()
    {
        QFETCH(QString, widget);
        QFETCH(QString, name);
        auto* control = m_form->findChild<QWidget*>(widget);
        QVERIFY(control);
        // The accessible name comes from Qt's accessibility layer, not from the widget's object
        // name.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }

    // The day box is read as its name, then its choice.
    void theWeeklyDayIsNamedWithItsChoiceAsValue()
    {
        auto* box = m_form->findChild<QComboBox*>(QStringLiteral("cboWeekly"));
        // This check changes the shared form's day choice. The check above only reads the day
        // list's name, so it is unaffected.
        box->setCurrentIndex(box->findText(QStringLiteral("Friday")));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(accessible->role(), QAccessible::ComboBox);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Weekly day"));
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("Friday"));
    }

    // A screen reader finds one column of cells in each list, each cell the entry's text.
    void theListsShowScreenReadersOneColumn_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("header");
        QTest::newRow("file list") << "ListView1"
                                   << "Image File(s)";
        QTest::newRow("folder list") << "ListView5"
                                     << "Image Folder(s)";
    }
    void theListsShowScreenReadersOneColumn()
    {
        QFETCH(QString, widget);
        FakeServices fakes;
        Form1 form(fakes.services);
        // The same check runs on either list, chosen by the widget name in the data row.
        ListControl& list =
            widget == QLatin1String("ListView1") ? form.ListView1() : form.ListView5();
        // Two entries are added, so the table must report exactly two rows.
        list.addMany({QStringLiteral("/p/a/"), QStringLiteral("/p/b/")});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(form.findChild<QWidget*>(widget));
        QVERIFY(accessible);
        QAccessibleTableInterface* table = accessible->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 1);
        QCOMPARE(table->rowCount(), 2);
        // cellAt counts from 0, so row 1 is the second entry, "/p/b/".
        QCOMPARE(table->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("/p/b/"));
        // The column description must equal the visible header text given in the data row.
        QTEST(table->columnDescription(0), "header");
    }

    void everyControlFitsInsideTheWindow()
    {
        const QRect client(QPoint(0, 0), m_form->size());
        // Only direct children are checked. Controls inside the frames are placed relative to
        // their frame by the design check above.
        const QList<QWidget*> all =
            m_form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* widget : all) {
            // Separate windows parented to the form are skipped, because they are not laid out in
            // the form's client area.
            if (!widget->isWindow())
                QVERIFY2(client.contains(widget->geometry()), qPrintable(widget->objectName()));
        }
    }
};

// A full application object is needed, because the checks show windows and send input events.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"

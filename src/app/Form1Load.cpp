// Start-up: everything the window restores before it is first shown.
#include "Form1.h"

#include "platform/Clock.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/InstanceLock.h"
#include "switching/Schedule.h"
#include "ui_Form1.h"

#include <QApplication>
#include <QFile>

// Nothing is painted or loaded unless the skin file exists.
void Form1::ApplySkin()
{
    const QString skin = services.programFolder + QStringLiteral("/x/o.cjs");
    if (!services.fileSystem.fileReallyExists(skin))
        return;
    // The window and its option buttons, check boxes, frames and labels take the button face.
    const QColor face = palette().color(QPalette::Button);
    auto paint = [face](QWidget* widget) {
        QPalette colours = widget->palette();
        colours.setColor(QPalette::Window, face);
        widget->setPalette(colours);
        widget->setAutoFillBackground(true);
    };
    paint(this);
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget) ||
            qobject_cast<QGroupBox*>(widget) || qobject_cast<QLabel*>(widget))
            paint(widget);
    }
    QFile sheet(skin);
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

bool Form1::Form_Load()
{
    const QString where = locationIn("Form1.Form_Load");
    errors.step(where, 1, [&] { ApplySkin(); });
    // The skin is applied before this check, but every settings read and write comes after it.
    if (!services.instanceLock.acquire())
        return false; // another copy runs: leave without a word, touching nothing
    // Set before any control is restored and cleared at the end, so handlers such as Check3's skip
    // their side effects during restore. A refused lock never sets it.
    LoadingFlag = true;
    errors.step(where, 4, [&] {
        const QString cursor = services.programFolder + QStringLiteral("/HAND-M.CUR");
        if (walk.PathExists(cursor))
        {
            // The pixmap becomes a cursor with its hot spot at (8, 2), and m_handLoaded records
            // that it loaded.
            m_handCursor = QCursor(QPixmap(cursor), 8, 2);
            m_handLoaded = true;
        }
    });
    // The switcher is seeded from the seconds since midnight.
    errors.step(where, 5, [&] { switcher.seed(static_cast<unsigned>(services.clock.secondsSinceMidnight())); });
    errors.step(where, 6, [&] {
        // The sample list is saved only when the Snapshot setting is empty.
        if (store.GetSetting(Key::Snapshot).isEmpty())
            collection.SaveSampleList();
    });
    errors.step(where, 7, [&] {
        setWindowTitle(QStringLiteral("Pictavo"));
        setWindowIcon(cSysTray1.TrayIcon()); // the blue T, as in the tray
        QApplication::setApplicationDisplayName(appTitle());
    });
    pump.now();
    pump.now();
    errors.step(where, 10, [&] {
        const QString state = store.GetSetting(Key::StartStopState);
        // "Off" sets the Turn On caption, the "Off." status and a zero interval. "On" sets Turn
        // Off and a 1000 interval. Any other value leaves the button, the status and the timer as
        // they were.
        if (state == QStringLiteral("Off")) {
            setOnOffCaption(QStringLiteral("Turn On"));
            setStatus(QStringLiteral("Off."));
            switcher.setTimerInterval(0);
        } else if (state == QStringLiteral("On")) {
            setOnOffCaption(QStringLiteral("Turn Off"));
            switcher.setTimerInterval(1000);
        }
    });
    errors.step(where, 11, [&] {
        cSysTray1.setTrayTip(QStringLiteral("Pictavo"));
        cSysTray1.setInTray(true);
    });
    errors.step(where, 12, [&] {
        ui->Check3->setChecked(store.GetSetting(Key::WindowsStartup) == QStringLiteral("On"));
        ui->Check8->setChecked(store.GetSetting(Key::Minimized) == QStringLiteral("On"));
    });
    // Read after step 12, so it holds the stored Minimized choice, or the box's designed state if
    // that step failed.
    m_startMinimised = ui->Check8->isChecked();
    errors.step(where, 14, [&] { ListView1.addMany(ListText::splitFiles(store.GetSetting(Key::ImageFiles))); });
    // The position is 1-based, so 1 points at the first file. It is set only when files were
    // restored.
    if (ListView1.count() > 0)
        PlaylistPosition = 1;
    errors.step(where, 17, [&] { ListView5.addMany(ListText::splitFolders(store.GetSetting(Key::Listview5))); });
    // Runs once both lists hold their stored entries.
    collection.CorrelateListviewsWrapper();
    restoreSchedule();
    LoadingFlag = false;
    return true;
}

// Each control gets its stored value; a change runs the control's own handler, as the
// user's edit would, which writes the value back and updates the schedule.
void Form1::restoreSchedule()
{
    const QString where = locationIn("Form1.Form_Load");
    errors.step(where, 19, [&] {
        // Check1 must parse as a number and be 0 or 1. A value such as "2" or "yes" throws, and
        // the box keeps its state.
        const std::optional<int> value = StoredValue::toInt16(store.GetSetting(Key::Check1));
        if (!value || *value < 0 || *value > 1)
            throw Failure(QStringLiteral("Invalid property value: \"Check1\" = \"%1\"")
                              .arg(store.GetSetting(Key::Check1)));
        ui->Check1->setChecked(*value == 1);
    });
    errors.step(where, 20, [&] {
        // With no stored time, the current time is the default, so a first start shows the time of
        // starting.
        const QString text =
            store.GetSetting(Key::WeeklyTime, Schedule::timeToText(services.clock.now().time()));
        const std::optional<QTime> time = Schedule::timeFromText(text);
        if (!time)
            throw Failure(QStringLiteral("Type mismatch: \"Weekly Time\" = \"%1\" is not a time").arg(text));
        ui->dtpWeekly->setTime(*time);
    });
    errors.step(where, 21, [&] {
        const QString day = store.GetSetting(Key::Weekly);
        const int index = ui->cboWeekly->findText(day);
        // A stored day that the box does not list throws and leaves the current day in place.
        if (index < 0)
            throw Failure(QStringLiteral("Invalid property value: \"Weekly\" = \"%1\" is not a day").arg(day));
        ui->cboWeekly->setCurrentIndex(index);
    });
    errors.step(where, 22, [&] { ui->Text1->setText(store.GetSetting(Key::Text1)); });
    errors.step(where, 23, [&] { ui->Text2->setText(store.GetSetting(Key::Text2)); });
    errors.step(where, 24, [&] { ui->Text3->setText(store.GetSetting(Key::Text3)); });
    const std::pair<QRadioButton*, QString> options[] = {
        {ui->Option1, Key::Option1}, {ui->Option2, Key::Option2}, {ui->Option3, Key::Option3}};
    int line = 25;
    for (const auto& [option, key] : options) {
        // line++ is evaluated as each step is called, so the three options get steps 25, 26 and
        // 27.
        errors.step(where, line++, [&, option = option, key = key] {
            const std::optional<bool> on = StoredValue::toBool(store.GetSetting(key));
            // A value that is not a boolean throws. A false value leaves the option untouched, so
            // only a true one checks its button.
            if (!on)
                throw Failure(QStringLiteral("Type mismatch: \"%1\" = \"%2\"").arg(key, store.GetSetting(key)));
            if (*on)
                option->setChecked(true);
        });
    }
}

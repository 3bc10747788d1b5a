// The window among the desktop: tray, minimising, closing, start with the session, pointers
// and help.
#include "Form1.h"

#include "desktop/Help.h"
#include "platform/Autostart.h"
#include "platform/Failure.h"
#include "ui_Form1.h"

#include <QCloseEvent>
#include <QCoreApplication>

void Form1::connectDesktop()
{
    connect(&cSysTray1, &cSysTray::MouseUp, this, [this](int button, int) { trayMouseUp(button); });
    connect(ui->PushButton6, &QPushButton::clicked, this, [this] {
        errors.step(locationIn("Form1.PushButton6_Click"), 1, [&] { Help::show(services.dialogs, appTitle()); });
    });
    connect(ui->Check8, &QCheckBox::toggled, this, [this](bool on) {
        store.SaveSetting(Key::Minimized, on ? QStringLiteral("On") : QStringLiteral("Off"));
    });
    connect(ui->Check3, &QCheckBox::toggled, this, [this](bool on) {
        if (LoadingFlag)
            return; // restoring the box never touches the entry
        // Turning the box on shows the tray box, stores "On", then registers the program. A
        // registration failure is thrown as a Failure inside step 3.
        if (on) {
            ui->Check8->setVisible(true);
            store.SaveSetting(Key::WindowsStartup, QStringLiteral("On"));
            errors.step(locationIn("Form1.Check3_Click"), 3, [&] {
                if (!services.autostart.enable(services.programFile))
                    throw Failure(QStringLiteral("Could not register %1 to start with the session")
                                      .arg(services.programFile));
            });
        } else {
            // Turning the box off first clears the tray box, whose own handler then stores
            // Minimized as "Off", and hides it. Only then is "Off" stored and the program
            // unregistered in step 7.
            ui->Check8->setChecked(false);
            ui->Check8->setVisible(false);
            store.SaveSetting(Key::WindowsStartup, QStringLiteral("Off"));
            errors.step(locationIn("Form1.Check3_Click"), 7, [&] {
                if (!services.autostart.disable(services.programFile))
                    throw Failure(QStringLiteral("Could not stop %1 starting with the session")
                                      .arg(services.programFile));
            });
        }
    });

    // The hand over the push buttons, the arrow over the background and the passive areas.
    setMouseTracking(true);
    for (QWidget* area : std::initializer_list<QWidget*>{
             ui->PushButton1, ui->PushButton2, ui->PushButton3, ui->PushButton4, ui->PushButton5,
             ui->PushButton6, ui->PushButton7, ui->PushButton8, ui->PushButton9, ui->PushButton10,
             ui->PushButton15, ui->PushButton21, ui->Frame1, ui->Frame2, ui->Frame3, ui->Frame4,
             ui->Text2}) {
        area->setMouseTracking(true);
        area->installEventFilter(this);
    }
}

// Returns true when the pointer was set or left as the hourglass, and false for other events and
// widgets.
bool Form1::pointerEvent(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::Enter)
        return false;
    if (busy())
        return true; // the hourglass is never overwritten
    if (qobject_cast<QPushButton*>(watched))
        set(Pointer::Custom);
    else if (watched == this || qobject_cast<QGroupBox*>(watched) || watched == ui->Text2)
        set(Pointer::Default);
    else
        return false;
    return true;
}

void Form1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // minimiseRule sets m_sentToTray, so while that flag stays set, later minimises skip the rule.
    // It is also skipped once closing has begun.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !m_sentToTray && !m_closing)
        minimiseRule();
}

void Form1::minimiseRule()
{
    // The flag is set before the tray check, so without a tray the rule is not tried again either.
    m_sentToTray = true;
    // Without a tray to come back from, the window stays on the taskbar.
    if (!cSysTray::available())
        return;
    m_hiddenInTray = true;
    // Queued so the hide runs after the minimise has finished. If a tray click cleared
    // m_hiddenInTray in between, the window is left alone.
    QMetaObject::invokeMethod(this, [this] {
        if (!m_hiddenInTray)
            return;
        // Hidden, it still counts as minimised until the tray brings it back in normal state
        // (changing the state of a hidden window would have the window manager map it).
        hide();
        cSysTray1.ShowBalloon(QStringLiteral("has been minimized to the system tray.\r\nClick on the blue 'T' "
                                             "icon (T for Trelvane) to bring the software back."),
                              QStringLiteral("Pictavo"), 5, true);
    }, Qt::QueuedConnection);
}

void Form1::trayMouseUp(int button)
{
    // Only a left click brings the window back, and only when it is hidden in the tray or
    // minimised.
    if (button != cSysTray::Left || !(m_hiddenInTray || isMinimized()))
        return;
    m_hiddenInTray = false;
    showNormal();
    raise();
    activateWindow();
}

void Form1::showAtStart()
{
    if (m_startMinimised)
        showMinimized();
    else
        show();
}

void Form1::saveLists()
{
    // Each list is stored in its own step, 4 and 8, under the close's location.
    const QString where = locationIn("Form1.Form_QueryUnload");
    errors.step(where, 4, [&] { store.SaveSetting(Key::ImageFiles, ListText::joinFiles(ListView1.texts())); });
    errors.step(where, 8, [&] { store.SaveSetting(Key::Listview5, ListText::joinFolders(ListView5.texts())); });
}

void Form1::Form_QueryUnload()
{
    // Both closeEvent and other callers reach here, and m_closing makes a second call return at
    // once.
    if (m_closing)
        return;
    m_closing = true;
    saveLists();
    // Pending events are handled once after the lists are stored, and twice after the timer stops
    // and the icon leaves the tray, before endProgram runs.
    QCoreApplication::processEvents();
    switcher.setTimerInterval(0);
    cSysTray1.setInTray(false);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // endProgram may be empty, in which case the program is not ended here.
    if (services.endProgram)
        services.endProgram();
}

void Form1::closeEvent(QCloseEvent* event)
{
    Form_QueryUnload();
    event->accept();
}

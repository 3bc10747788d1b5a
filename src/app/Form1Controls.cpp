/*
 * Adapts the main window's designed widgets to the interfaces that switching, start-up and the
 * tray call. Reads return the widgets' current state, and writes go through the widgets' own
 * setters, so any handler connected to a widget runs as it would for a user's edit. Progress and
 * status go to a CountdownDisplay built over Frame2 and ProgressBar1. The mode maps Option1,
 * Option2 and Option3 to weekly, daily and interval in both directions.
 */
#include "app/Form1Controls.h"

#include "app/WindowPointer.h"
#include "ui_Form1.h"

#include <QApplication>
#include <QFile>
#include <QWindow>

Form1Controls::Form1Controls(QWidget& window, Ui::Form1& ui, WindowPointer& pointer)
    : m_window(window), m_ui(ui), m_pointer(pointer),
      m_countdown(window, *ui.Frame2, *ui.ProgressBar1)
{
}

void Form1Controls::setStatus(const QString& caption)
{
    m_countdown.setCaption(caption);
}

void Form1Controls::setProgressMaximum(int maximum)
{
    // A negative maximum becomes 0; for example, -5 gives 0.
    m_countdown.setMaximum(std::max(maximum, 0));
}

void Form1Controls::setProgressValue(int value)
{
    m_countdown.setValue(value);
}

SwitchingControls::Mode Form1Controls::mode() const
{
    // The first checked option wins; with none checked the mode is None.
    if (m_ui.Option1->isChecked())
        return Mode::Weekly;
    if (m_ui.Option2->isChecked())
        return Mode::Daily;
    if (m_ui.Option3->isChecked())
        return Mode::Interval;
    return Mode::None;
}

int Form1Controls::weeklyIndex() const
{
    return m_ui.cboWeekly->currentIndex();
}

QString Form1Controls::weeklyText() const
{
    return m_ui.cboWeekly->currentText();
}

QTime Form1Controls::chosenTime() const
{
    return m_ui.dtpWeekly->time();
}

QString Form1Controls::intervalText(int box) const
{
    // box is 1-based and must be 1, 2 or 3; for example, 2 reads Text2.
    const QLineEdit* boxes[] = {m_ui.Text1, m_ui.Text2, m_ui.Text3};
    return boxes[box - 1]->text();
}

bool Form1Controls::randomOrder() const
{
    return m_ui.Check1->isChecked();
}

void Form1Controls::setOnOffCaption(const QString& caption)
{
    m_ui.PushButton4->setText(caption);
}

void Form1Controls::applySkin(const QString& sheetFile)
{
    // The window and its option buttons, check boxes, frames and labels take the button face.
    const QColor face = m_window.palette().color(QPalette::Button);
    auto paint = [face](QWidget* widget) {
        QPalette colours = widget->palette();
        colours.setColor(QPalette::Window, face);
        widget->setPalette(colours);
        widget->setAutoFillBackground(true);
    };
    paint(&m_window);
    for (QWidget* widget : m_window.findChildren<QWidget*>()) {
        if (qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget) ||
            qobject_cast<QGroupBox*>(widget) || qobject_cast<QLabel*>(widget))
            paint(widget);
    }
    // If the sheet cannot be opened, the palette stays painted and no style sheet is set.
    QFile sheet(sheetFile);
    if (sheet.open(QIODevice::ReadOnly))
        m_window.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

void Form1Controls::useHandPointer(const QString& cursorFile)
{
    m_pointer.useHand(cursorFile);
}

void Form1Controls::showIdentity(const QString& title, const QIcon& icon)
{
    m_window.setWindowTitle(title);
    m_window.setWindowIcon(icon);
    QApplication::setApplicationDisplayName(title);
}

void Form1Controls::setStartupOptions(bool withSession, bool inTray)
{
    m_ui.Check3->setChecked(withSession);
    m_ui.Check8->setChecked(inTray);
}

bool Form1Controls::startInTray() const
{
    return m_ui.Check8->isChecked();
}

void Form1Controls::setRandomOrder(bool on)
{
    m_ui.Check1->setChecked(on);
}

void Form1Controls::setChosenTime(QTime time)
{
    m_ui.dtpWeekly->setTime(time);
}

bool Form1Controls::chooseWeekday(const QString& day)
{
    // findText matches exactly and case-sensitively by default. With no match, the current day
    // stays and false is returned.
    const int index = m_ui.cboWeekly->findText(day);
    if (index < 0)
        return false;
    m_ui.cboWeekly->setCurrentIndex(index);
    return true;
}

void Form1Controls::setIntervalText(int box, const QString& text)
{
    QLineEdit* boxes[] = {m_ui.Text1, m_ui.Text2, m_ui.Text3};
    boxes[box - 1]->setText(text);
}

void Form1Controls::chooseMode(Mode mode)
{
    switch (mode) {
    case Mode::Weekly:
        m_ui.Option1->setChecked(true);
        break;
    case Mode::Daily:
        m_ui.Option2->setChecked(true);
        break;
    case Mode::Interval:
        m_ui.Option3->setChecked(true);
        break;
    // None leaves whichever option is checked as it is.
    case Mode::None:
        break;
    }
}

bool Form1Controls::isMinimised() const
{
    return m_window.isMinimized();
}

void Form1Controls::hideInTray()
{
    m_window.hide();
}

void Form1Controls::restore()
{
    // Back from the tray, where it went minimised: a new native window. Qt keeps the hidden
    // one's minimised state and its "start iconic" hint, and taking the state off maps the
    // window behind Qt's back; a window manager then shows it iconic, or Qt finds it mapped.
    if (!m_window.isVisible() && m_window.windowHandle())
        m_window.windowHandle()->destroy();
    // showNormal creates the native window again if it was destroyed above; raise and
    // activateWindow then bring it to the front.
    m_window.showNormal();
    m_window.raise();
    m_window.activateWindow();
}

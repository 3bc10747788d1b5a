// The schedule controls, the on/off button, the test buttons and the window's shortcuts.
#include "Form1.h"

#include "switching/Schedule.h"
#include "ui_Form1.h"

#include <QApplication>
#include <QKeyEvent>

namespace {
// Sees key presses before whichever control has the focus, so the window's shortcuts work
// everywhere in it; every other event passes untouched.
class ShortcutPreview final : public QObject
{
public:
    // The callback decides for each key press whether it is taken. With a parent, the filter is
    // deleted together with that parent.
    explicit ShortcutPreview(std::function<bool(QObject*, QKeyEvent*)> onKey, QObject* parent)
        : QObject(parent), m_onKey(std::move(onKey))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true swallows the key before the focused control gets it; false lets it
        // through. Non-key events short-circuit here, so m_onKey is never called for them.
        return event->type() == QEvent::KeyPress && m_onKey(watched, static_cast<QKeyEvent*>(event));
    }

private:
    std::function<bool(QObject*, QKeyEvent*)> m_onKey;
};
} // namespace

void Form1::setStatus(const QString& caption)
{
    ui->Frame2->setTitle(caption);
}

void Form1::setProgressMaximum(int maximum)
{
    // A negative count is clamped, so -5 becomes 0.
    ui->ProgressBar1->setMaximum(std::max(maximum, 0));
}

void Form1::setProgressValue(int value)
{
    ui->ProgressBar1->setValue(value);
}

// The buttons are checked in order, Weekly first; None comes back only when none of the three is
// checked.
SwitchingControls::Mode Form1::mode() const
{
    if (ui->Option1->isChecked())
        return Mode::Weekly;
    if (ui->Option2->isChecked())
        return Mode::Daily;
    if (ui->Option3->isChecked())
        return Mode::Interval;
    return Mode::None;
}

int Form1::weeklyIndex() const
{
    return ui->cboWeekly->currentIndex();
}

QString Form1::weeklyText() const
{
    return ui->cboWeekly->currentText();
}

QTime Form1::chosenTime() const
{
    return ui->dtpWeekly->time();
}

// box counts from 1: box 1 reads Text1 and box 3 reads Text3. Callers must pass 1 to 3.
QString Form1::intervalText(int box) const
{
    const QLineEdit* boxes[] = {ui->Text1, ui->Text2, ui->Text3};
    return boxes[box - 1]->text();
}

bool Form1::randomOrder() const
{
    return ui->Check1->isChecked();
}

QString Form1::onOffCaption() const
{
    return ui->PushButton4->text();
}

void Form1::setOnOffCaption(const QString& caption)
{
    ui->PushButton4->setText(caption);
}

void Form1::connectSwitching()
{
    // The timer and the three buttons go straight to the switcher, which holds the switching
    // logic.
    connect(&Timer1, &QTimer::timeout, this, [this] { switcher.Timer1_Timer(); });
    connect(ui->PushButton2, &QPushButton::clicked, this, [this] { switcher.changeNow(); });
    connect(ui->PushButton10, &QPushButton::clicked, this, [this] { switcher.setBlank(); });
    connect(ui->PushButton4, &QPushButton::clicked, this, [this] { switcher.PushButton4_Click(); });

    // Each option saves all three, the one chosen as "True".
    auto saveOptions = [this](int chosen) {
        const QString keys[] = {Key::Option1, Key::Option2, Key::Option3};
        for (int i = 0; i < 3; ++i)
            store.SaveSetting(keys[i], i + 1 == chosen ? QStringLiteral("True") : QStringLiteral("False"));
    };
    // Choosing a mode: the counters, which of the day and time apply, and the three keys.
    auto onChosen = [this, saveOptions](QRadioButton* option, int number, bool time, bool day) {
        // toggled fires for the button turned off as well as the one turned on. The guard keeps
        // only the newly chosen one, so a change of mode runs once.
        connect(option, &QRadioButton::toggled, this, [=, this](bool on) {
            if (!on)
                return;
            if (number == 3)
                switcher.intervalChosen();
            else
                switcher.weeklyOrDailyChosen();
            // Weekly (1) enables both the time and the day, Daily (2) only the time, and Interval
            // (3) neither.
            ui->dtpWeekly->setEnabled(time);
            ui->cboWeekly->setEnabled(day);
            saveOptions(number);
        });
    };
    onChosen(ui->Option1, 1, true, true);
    onChosen(ui->Option2, 2, true, false);
    onChosen(ui->Option3, 3, false, false);

    const std::pair<QLineEdit*, QString> boxes[] = {
        {ui->Text1, Key::Text1}, {ui->Text2, Key::Text2}, {ui->Text3, Key::Text3}};
    for (const auto& [box, key] : boxes) {
        // Every change is saved, including text set by code, such as the intervals restored at
        // start-up.
        connect(box, &QLineEdit::textChanged, this,
                [this, key = key](const QString& text) { store.SaveSetting(key, text); });
        box->installEventFilter(this); // typing replaces the whole text on entry
    }
    connect(ui->cboWeekly, &QComboBox::currentIndexChanged, this,
            [this] { store.SaveSetting(Key::Weekly, ui->cboWeekly->currentText()); });
    // The time is stored as Schedule's text form before the switcher is told of the change.
    connect(ui->dtpWeekly, &QTimeEdit::timeChanged, this, [this](QTime time) {
        store.SaveSetting(Key::WeeklyTime, Schedule::timeToText(time));
        switcher.chosenTimeChanged();
    });
    connect(ui->Check1, &QCheckBox::toggled, this, [this](bool on) {
        store.SaveSetting(Key::Check1, on ? QStringLiteral("1") : QStringLiteral("0"));
    });

    // Installed on the whole application, the filter sees key presses for every object; keyPreview
    // narrows them to this window.
    qApp->installEventFilter(new ShortcutPreview(
        [this](QObject* watched, QKeyEvent* key) { return keyPreview(watched, key); }, this));
}

bool Form1::keyPreview(QObject* watched, QKeyEvent* key)
{
    // Key events can reach objects that are not widgets; those are let through.
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // isAncestorOf stays within one window, so keys in any other window pass untouched, dialogs
    // included.
    if (widget != this && !isAncestorOf(widget))
        return false;
    // The modifiers become a bit mask of Shift 1, Ctrl 2 and Alt 4, so Ctrl+Shift gives 3. The
    // switcher's answer decides whether the key is swallowed.
    int shift = 0;
    if (key->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (key->modifiers() & Qt::ControlModifier)
        shift |= 2;
    if (key->modifiers() & Qt::AltModifier)
        shift |= 4;
    return switcher.Form_KeyDown(key->key(), shift);
}

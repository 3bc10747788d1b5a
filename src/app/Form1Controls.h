#pragma once

#include "app/CountdownDisplay.h"
#include "app/Lifetime.h"
#include "desktop/TrayMinimise.h"
#include "switching/SwitchingControls.h"

class QWidget;
class WindowPointer;

namespace Ui {
class Form1;
}

// The designed controls of the main window, as switching, start-up and the tray see them.
class Form1Controls final : public SwitchingControls, public StartupWindow, public TrayWindow
{
public:
    Form1Controls(QWidget& window, Ui::Form1& ui, WindowPointer& pointer);

    // What switching reads and writes.
    void setStatus(const QString& caption) override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    Mode mode() const override;
    int weeklyIndex() const override;
    QString weeklyText() const override;
    QTime chosenTime() const override;
    QString intervalText(int box) const override;
    bool randomOrder() const override;
    void setOnOffCaption(const QString& caption) override;

    // What start-up restores.
    void applySkin(const QString& sheetFile) override;
    void useHandPointer(const QString& cursorFile) override;
    void showIdentity(const QString& title, const QIcon& icon) override;
    void setStartupOptions(bool withSession, bool inTray) override;
    bool startInTray() const override;
    void setRandomOrder(bool on) override;
    void setChosenTime(QTime time) override;
    bool chooseWeekday(const QString& day) override;
    void setIntervalText(int box, const QString& text) override;
    void chooseMode(Mode mode) override;

    // The countdown, as the one who sets it knows whether anybody sees it.
    CountdownDisplay& countdown() { return m_countdown; }

    // How the tray moves the window.
    bool isMinimised() const override;
    void hideInTray() override;
    void restore() override;

private:
    QWidget& m_window;
    Ui::Form1& m_ui;
    WindowPointer& m_pointer;
    CountdownDisplay m_countdown;
};

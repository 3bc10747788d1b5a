#pragma once

#include <QString>
#include <QTime>

// The main-window controls switching reads and writes, so the logic runs without widgets.
class SwitchingControls
{
public:
    enum class Mode { None, Weekly, Daily, Interval }; // Option1, Option2, Option3

    virtual ~SwitchingControls() = default;

    virtual void setStatus(const QString& caption) = 0; // Frame2's caption
    virtual void setProgressMaximum(int maximum) = 0;   // ProgressBar1
    virtual void setProgressValue(int value) = 0;
    virtual Mode mode() const = 0;
    virtual int weeklyIndex() const = 0; // cboWeekly, 0 = Sunday
    virtual QString weeklyText() const = 0;
    virtual QTime chosenTime() const = 0;                     // dtpWeekly
    virtual QString intervalText(int box) const = 0;          // Text1 ... Text3 for 1 ... 3
    virtual bool randomOrder() const = 0;                     // Check1 ticked
    virtual void setOnOffCaption(const QString& caption) = 0; // PushButton4
};

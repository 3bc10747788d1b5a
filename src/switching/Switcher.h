#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <random>

class Clock;
class ClockTimer;
class ErrorReport;
class EventPump;
class Playlist;
class SettingsStore;
class SwitchingControls;
class Wallpaper;

// Scheduled switching: the one-second tick, the next picture, applying it, on and off.
class Switcher
{
public:
    // What switching works with.
    struct Tools
    {
        SwitchingControls& controls;
        Playlist& playlist;
        Clock& clock;
        ErrorReport& errors;
        SettingsStore& store;
        EventPump& pump;
        std::function<std::unique_ptr<Wallpaper>()> makeWallpaper; // a fresh one per switch
        QString programFolder;
    };

    // Ctrl+Shift, as Form_KeyDown's shift adds it up: Shift 1 + Ctrl 2 + Alt 4.
    static constexpr int kShift = 1;
    static constexpr int kCtrl = 2;
    static constexpr int kAlt = 4;
    static constexpr int kCtrlShift = kCtrl | kShift;
    // Timer1's interval while switching is on: the countdown's one-second tick.
    static constexpr int kTickMs = 1000;

    explicit Switcher(Tools tools);
    ~Switcher();
    Switcher(const Switcher&) = delete;
    Switcher& operator=(const Switcher&) = delete;

    // The one seeding of the generator random order draws from.
    void seed(unsigned int seconds) { m_random.seed(seconds); }

    void Timer1_Timer();
    QString SetWallPaperFile();
    int RandomIndex(int n);
    // Sets the wallpaper; gives the failure of the step that failed, which is reported too.
    std::optional<QString> ChangeDesktopBackground(const QString& path, int style);

    // While a change of the wallpaper runs (ChangeDesktopBackground), the window's events go
    // on being handled, so another change may be asked for in the middle of it: none is started
    // inside it. A tick then waits for the next one, a button or a key press is let go, and
    // whoever asks from elsewhere holds the request until changing() no longer holds.
    bool changing() const { return m_changing; }

    // "Change Background Now (Test)" and "Set Desktop To Blank Image": each gives why the
    // wallpaper was not changed, nothing when it was.
    std::optional<QString> changeNow();
    std::optional<QString> setBlank();
    void PushButton4_Click(); // "Turn On" / "Turn Off"
    // Ctrl+Shift+B, T and C (keyCode a Qt::Key; shift adds up kShift, kCtrl and kAlt). True when
    // the key was taken.
    bool Form_KeyDown(int keyCode, int shift);

    // Switching on or off, as the on/off button shows it ("Turn Off" while on), with Timer1
    // ticking or stopped; turnOn/turnOff store nothing (start-up restores with them).
    bool isOn() const { return m_on; }
    void turnOn();
    void turnOff();

    // The schedule controls' part in the counters.
    void weeklyOrDailyChosen();
    void intervalChosen();
    void chosenTimeChanged();

    // Sets Timer1's interval: kTickMs ticks once a second, 0 stops it.
    void setTimerInterval(int milliseconds);
    int timerInterval() const;
    // Timer1, on the clock's time, calling Timer1_Timer() once a second while on.
    const ClockTimer& Timer1() const { return *m_timer1; }

    // While outOfSight() holds, nobody sees the countdown: after a tick Timer1 rests until the
    // next tick that can switch (or, by the clock, for at most a minute), and the ticks in
    // between are counted at once when it wakes. backInSight() wakes it, caught up.
    void watchSight(std::function<bool()> outOfSight);
    void backInSight();
    bool resting() const { return m_rest != Rest::Awake; }

    qint32 TotalSeconds = 0;
    qint32 ElapsedSeconds = 0;
    qint32 ProgressTicks = 0;

private:
    void UpdateProgress(qint32 maximum, qint32 value);
    void switchSequence();
    // The interval boxes' total into TotalSeconds; throws for a box without a number or
    // with a negative one.
    void intervalTotal();
    void tick(const QDateTime& previous, const QDateTime& now);
    // A tick due m_tickAt: the tick, then a rest if it can take one.
    void runTick();
    void restIfUnseen();
    // Ends a rest: the ticks missed are counted, the last of them run as a tick, and Timer1
    // goes on in step with them. atDue: the rest's own end.
    void wake(bool atDue = false);
    void onWake();

    Tools m_tools;
    std::unique_ptr<ClockTimer> m_timer1;
    bool m_on = false;
    std::mt19937 m_random{0};
    QDateTime m_previousTick; // for catching up on a daily or weekly moment
    QDateTime m_fired;        // the daily or weekly moment that switched last
    bool m_ticking = false;
    bool m_changing = false;
    bool m_intervalWrong = false; // reported, and not yet put right
    bool m_totalKnown = false;    // the interval boxes have held a good total

    enum class Rest { Awake, Asleep, Resuming };
    std::function<bool()> m_outOfSight;
    Rest m_rest = Rest::Awake;
    std::unique_ptr<ClockTimer> m_wake; // the end of a rest, then the tick Timer1 resumes with
    qint64 m_tickAt = 0;                // the clock's monotonic reading the last tick was due at
    qint64 m_restTicks = 0;             // the ticks a rest lasts
};

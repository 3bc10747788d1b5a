#include "Switcher.h"

#include "Schedule.h"
#include "SwitchingControls.h"
#include "core/ErrorReport.h"
#include "core/Playlist.h"
#include "core/SettingsStore.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Failure.h"
#include "platform/Wallpaper.h"

#include <QScopeGuard>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
const QString kTurnOn = QStringLiteral("Turn On");
const QString kTurnOff = QStringLiteral("Turn Off");
const QString kCountdown = QStringLiteral("On. Next desktop change will occur in: ");
// Why a change asked for while another runs was let go.
const QString kAnotherChange = QStringLiteral("another change of the wallpaper is running");

// A change asked for by hand, run as step 1 of `procedure`: why the wallpaper was not changed,
// whether the step itself failed or the change it made.
std::optional<QString> changeByHand(ErrorReport& errors, const char* procedure,
                                    const std::function<std::optional<QString>()>& change)
{
    std::optional<QString> failure;
    const std::optional<QString> stepFailure =
        errors.attempt(locationIn(procedure), 1, [&] { failure = change(); });
    return stepFailure ? stepFailure : failure;
}
} // namespace

Switcher::Switcher(Tools tools)
    : m_tools(std::move(tools)), m_timer1(m_tools.clock.timer([this] { Timer1_Timer(); }, false)),
      m_wake(m_tools.clock.timer([this] { onWake(); }, true))
{
}

Switcher::~Switcher() = default;

void Switcher::setTimerInterval(int milliseconds)
{
    const bool running = m_timer1->isActive() || m_rest != Rest::Awake;
    wake();
    m_wake->stop();
    m_rest = Rest::Awake;
    m_timer1->setInterval(milliseconds);
    if (milliseconds > 0) {
        if (!running)
            m_previousTick = QDateTime(); // a moment that passed while off is not caught up on
        m_timer1->start();
        m_tickAt = m_tools.clock.monotonic();
    } else {
        m_timer1->stop();
    }
}

void Switcher::watchSight(std::function<bool()> outOfSight)
{
    m_outOfSight = std::move(outOfSight);
}

void Switcher::backInSight()
{
    wake();
}

void Switcher::restIfUnseen()
{
    if (!m_outOfSight || !m_timer1->isActive() || timerInterval() <= 0 || !m_outOfSight())
        return;
    // Ticks to the next one that can switch. An interval counts ticks, not the clock; by the
    // clock, the wall clock is looked at again after a minute at most: it may be set, or the
    // machine suspended, meanwhile.
    constexpr qint64 kLongest = 3600;
    constexpr qint64 kClockLook = 60;
    qint64 ticks = kClockLook;
    switch (m_tools.controls.mode()) {
    case SwitchingControls::Mode::Interval:
        ticks = std::min(m_totalKnown ? qint64(TotalSeconds) - ElapsedSeconds : kLongest, kLongest);
        break;
    case SwitchingControls::Mode::Daily:
        ticks = std::min<qint64>(Schedule::SecondsUntilChosenTime(
                                     m_tools.clock.now(), m_tools.controls.chosenTime(), m_fired),
                                 kClockLook);
        break;
    case SwitchingControls::Mode::Weekly:
        ticks = std::min(Schedule::secondsUntilWeekly(m_tools.clock.now(),
                                                      m_tools.controls.weeklyIndex(),
                                                      m_tools.controls.chosenTime(), m_fired),
                         kClockLook);
        break;
    case SwitchingControls::Mode::None:
        break;
    }
    if (ticks < 2)
        return;
    m_timer1->stop();
    m_rest = Rest::Asleep;
    m_restTicks = ticks;
    const qint64 late = m_tools.clock.monotonic() - m_tickAt;
    m_wake->setInterval(static_cast<int>(std::max<qint64>(0, ticks * kTickMs - late)));
    m_wake->start();
}

void Switcher::wake(bool atDue)
{
    if (m_rest != Rest::Asleep)
        return;
    m_wake->stop();
    m_rest = Rest::Awake;
    // Whole seconds since the last tick; a tick a little early still counts.
    qint64 ticks = (m_tools.clock.monotonic() - m_tickAt + kTickMs / 20) / kTickMs;
    if (atDue)
        ticks = m_restTicks;
    ticks = std::min(ticks, m_restTicks);
    if (ticks > 0) {
        // The ticks in between would have counted and found nothing due; the last one runs.
        const auto add = [&](qint32& counter) {
            counter = static_cast<qint32>(std::min<qint64>(INT_MAX, counter + ticks - 1));
        };
        add(ProgressTicks);
        add(ElapsedSeconds);
        m_tickAt += ticks * kTickMs;
        runTick();
    }
    // On and not resting again: the next tick in step with the last, and Timer1 from there.
    if (m_rest == Rest::Awake && timerInterval() > 0 && !m_timer1->isActive()) {
        m_rest = Rest::Resuming;
        const qint64 next = m_tickAt + kTickMs - m_tools.clock.monotonic();
        m_wake->setInterval(static_cast<int>(std::clamp<qint64>(next, 0, kTickMs)));
        m_wake->start();
    }
}

void Switcher::onWake()
{
    if (m_rest == Rest::Asleep) {
        wake(true);
    } else if (m_rest == Rest::Resuming) {
        m_rest = Rest::Awake;
        m_timer1->start();
        Timer1_Timer();
    }
}

int Switcher::timerInterval() const
{
    return m_timer1->interval();
}

void Switcher::UpdateProgress(qint32 maximum, qint32 value)
{
    m_tools.controls.setProgressMaximum(maximum);
    if (value <= maximum)
        m_tools.controls.setProgressValue(value);
}

void Switcher::intervalTotal()
{
    double total = 0;
    static const char* const boxes[] = {"hour/s", "minute/s", "second/s"};
    static const double factors[] = {3600, 60, 1};
    for (int box = 1; box <= 3; ++box) {
        const QString text = m_tools.controls.intervalText(box);
        const std::optional<double> number = Schedule::readNumber(text);
        if (!number) {
            throw Failure(QStringLiteral("Type mismatch: \"%1\" in the %2 box is not a number")
                              .arg(text, QLatin1String(boxes[box - 1])));
        }
        if (*number < 0) {
            throw Failure(QStringLiteral("Invalid value: \"%1\" in the %2 box is below zero")
                              .arg(text, QLatin1String(boxes[box - 1])));
        }
        total += *number * factors[box - 1];
    }
    const double rounded = std::nearbyint(total); // ties to even
    if (!(rounded >= INT_MIN && rounded <= INT_MAX))
        throw Failure(QStringLiteral("Overflow: the interval is too long"));
    TotalSeconds = static_cast<qint32>(rounded);
}

void Switcher::Timer1_Timer()
{
    // A tick arriving while another still runs (inside a report or a yield) is let go.
    if (m_ticking)
        return;
    m_tickAt = m_tools.clock.monotonic();
    runTick();
}

void Switcher::runTick()
{
    if (m_ticking || m_changing)
        return;
    m_ticking = true;
    // Only the daily and weekly schedules need the local time; an interval counts ticks.
    const SwitchingControls::Mode mode = m_tools.controls.mode();
    const bool byTheClock =
        mode == SwitchingControls::Mode::Weekly || mode == SwitchingControls::Mode::Daily;
    const QDateTime now = byTheClock ? m_tools.clock.now() : m_tools.clock.nowUtc();
    const QDateTime previous = m_previousTick.isValid() ? m_previousTick : now.addSecs(-1);
    m_previousTick = now;
    tick(previous, now);
    m_ticking = false;
    restIfUnseen();
}

void Switcher::tick(const QDateTime& previous, const QDateTime& now)
{
    static const QString where = locationIn("Form1.Timer1_Timer");
    if (timerInterval() == 0) {
        m_tools.controls.setStatus(QStringLiteral("Off."));
        return;
    }
    ++ProgressTicks;
    ++ElapsedSeconds;
    m_tools.errors.step(where, 3, [&] { UpdateProgress(TotalSeconds, ProgressTicks); });
    m_tools.pump.now();

    bool due = false;
    switch (m_tools.controls.mode()) {
    case SwitchingControls::Mode::Weekly:
    case SwitchingControls::Mode::Daily: {
        // Read in UTC when the mode was changed during the yield above: read again, in the
        // clock's own zone.
        const QDateTime local = now.timeSpec() == Qt::UTC ? m_tools.clock.now() : now;
        const QTime chosen = m_tools.controls.chosenTime();
        const std::optional<int> day = m_tools.controls.mode() == SwitchingControls::Mode::Weekly
                                           ? std::optional<int>(m_tools.controls.weeklyIndex())
                                           : std::nullopt;
        const qint64 seconds = day ? Schedule::secondsUntilWeekly(local, *day, chosen, m_fired)
                                   : Schedule::SecondsUntilChosenTime(local, chosen, m_fired);
        m_tools.controls.setStatus(
            kCountdown +
            (day ? Schedule::FormatCountdown(seconds) : Schedule::FormatDailyCountdown(seconds)) +
            (day ? QStringLiteral(" [") + m_tools.controls.weeklyText() + QLatin1Char(']')
                 : QString()));
        m_tools.pump.now();
        const QDateTime moment = Schedule::dueMoment(previous, local, chosen, day, m_fired);
        if (moment.isValid()) {
            m_fired = moment; // once, even if the clock is set back across it
            due = true;
        }
        break;
    }
    case SwitchingControls::Mode::Interval:
        // A box without a number keeps the last good total; the report shows once while
        // the box stays wrong, however long its box stays open.
        try {
            intervalTotal();
            m_intervalWrong = false;
            m_totalKnown = true;
        } catch (const Failure& failure) {
            if (!m_intervalWrong) {
                m_intervalWrong = true;
                m_tools.errors.report(where, 6, failure.description());
            }
        }
        // Without any good total yet there is nothing to count down from.
        if (!m_totalKnown)
            ElapsedSeconds = 0;
        m_tools.controls.setStatus(
            kCountdown + Schedule::FormatCountdown(qint64(TotalSeconds) - ElapsedSeconds));
        m_tools.pump.now();
        due = m_totalKnown && ElapsedSeconds >= TotalSeconds;
        break;
    case SwitchingControls::Mode::None:
        return;
    }
    if (due)
        switchSequence();
}

void Switcher::switchSequence()
{
    const QString where = locationIn("Form1.Timer1_Timer");
    setTimerInterval(0);
    m_tools.controls.setStatus(QStringLiteral("Changing desktop background is running..."));
    if (m_tools.playlist.count() > 0) {
        QString path;
        m_tools.errors.step(where, 30, [&] { path = SetWallPaperFile(); });
        ChangeDesktopBackground(path, Wallpaper::StyleStretch);
    }
    ProgressTicks = 0;
    ElapsedSeconds = 0;
    m_tools.pump.now();
    // Turned off while the switch ran: stay off.
    if (m_on)
        setTimerInterval(kTickMs);
}

int Switcher::RandomIndex(int n)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double r = unit(m_random);
    return std::min(static_cast<int>(r * n), n - 1) + 1;
}

QString Switcher::SetWallPaperFile()
{
    const QString where = locationIn("Main.SetWallPaperFile");
    Playlist& playlist = m_tools.playlist;
    QString result;
    if (playlist.position() < 1)
        playlist.rewind();
    if (m_tools.controls.randomOrder())
        playlist.setPosition(RandomIndex(playlist.count()));
    m_tools.errors.step(where, 3, [&] { result = playlist.items().text(playlist.position()); });
    playlist.setPosition(playlist.position() + 1);
    if (playlist.position() > playlist.count())
        playlist.rewind();
    return result;
}

std::optional<QString> Switcher::ChangeDesktopBackground(const QString& path, int style)
{
    const QString where = locationIn("mChangeDesktop.ChangeDesktopBackground");
    if (m_changing)
        return kAnotherChange;
    m_changing = true;
    const auto done = qScopeGuard([this] { m_changing = false; });
    // Each step needs the ones before it: the first that fails is reported, once, and the
    // desktop keeps the wallpaper it has.
    std::unique_ptr<Wallpaper> desktop;
    const auto make = [&] {
        desktop = m_tools.makeWallpaper();
        if (!desktop)
            throw Failure(QStringLiteral("No way to set the desktop wallpaper in this session"));
    };
    std::optional<QString> failure = m_tools.errors.attempt(where, 1, make);
    if (!failure)
        failure = m_tools.errors.attempt(where, 2, [&] { desktop->setStyle(style); });
    if (!failure)
        failure = m_tools.errors.attempt(where, 3, [&] { desktop->setPicture(path); });
    if (!failure)
        failure = m_tools.errors.attempt(where, 4, [&] { desktop->apply(); });
    return failure;
}

std::optional<QString> Switcher::changeNow()
{
    // Not even the next picture is taken while a change runs.
    if (m_changing)
        return kAnotherChange;
    return changeByHand(
        m_tools.errors, "Form1.PushButton2_Click", [this]() -> std::optional<QString> {
            // Nothing to change to is no error to report in a box, but it is
            // no change either.
            if (m_tools.playlist.count() == 0)
                return QStringLiteral("the lists hold no pictures");
            return ChangeDesktopBackground(SetWallPaperFile(), Wallpaper::StyleStretch);
        });
}

std::optional<QString> Switcher::setBlank()
{
    return changeByHand(m_tools.errors, "Form1.PushButton10_Click", [this] {
        return ChangeDesktopBackground(m_tools.programFolder + QStringLiteral("/none.ico"),
                                       Wallpaper::StyleStretch);
    });
}

void Switcher::turnOn()
{
    m_on = true;
    m_tools.controls.setOnOffCaption(kTurnOff);
    setTimerInterval(kTickMs);
}

void Switcher::turnOff()
{
    m_on = false;
    m_tools.controls.setOnOffCaption(kTurnOn);
    setTimerInterval(0);
}

void Switcher::PushButton4_Click()
{
    const QString where = locationIn("Form1.PushButton4_Click");
    if (!m_on) {
        turnOn();
        m_tools.controls.setStatus(QStringLiteral("On. Next desktop change will occur in:"));
        m_tools.errors.step(where, 5, [&] {
            m_tools.store.SaveSetting(Key::StartStopState, QStringLiteral("On"));
        });
    } else {
        turnOff();
        m_tools.controls.setStatus(QStringLiteral("Off."));
        m_tools.errors.step(where, 10, [&] {
            m_tools.store.SaveSetting(Key::StartStopState, QStringLiteral("Off"));
        });
    }
}

bool Switcher::Form_KeyDown(int keyCode, int shift)
{
    if (shift != kCtrlShift)
        return false;
    switch (keyCode) {
    case Qt::Key_B:
        setBlank();
        return true;
    case Qt::Key_T:
        PushButton4_Click();
        return true;
    case Qt::Key_C:
        changeNow();
        return true;
    default:
        return false;
    }
}

void Switcher::intervalChosen()
{
    wake();
    ElapsedSeconds = 0;
}

void Switcher::weeklyOrDailyChosen()
{
    wake();
    if (Schedule::timeToText(m_tools.controls.chosenTime()).contains(QLatin1Char(':')))
        TotalSeconds = Schedule::SecondsUntilChosenTime(m_tools.clock.now(),
                                                        m_tools.controls.chosenTime(), m_fired);
}

void Switcher::chosenTimeChanged()
{
    wake();
    if (m_tools.controls.mode() == SwitchingControls::Mode::Daily)
        weeklyOrDailyChosen();
}

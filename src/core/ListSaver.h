#pragma once

#include "platform/Clock.h"
#include "platform/Settings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

// Keeps the lists on disk within moments of every change, so that no way of ending (the X
// server going away, a crash, kill -9, a power cut) loses more than the last few seconds of
// edits. Changes are gathered for a short while from the first one not yet on disk, however
// often the user goes on editing; then a snapshot is taken on the window's
// thread, and joined and written on a worker thread, so a long list never stalls the window.
class ListSaver : public QObject
{
public:
    using Values = QList<std::pair<QString, QString>>;
    // Turns a snapshot into the keys and texts to store; runs on the worker thread.
    using Prepare = std::function<Values()>;
    // Takes the snapshot on the window's thread: copies of the lists, no more, so that the
    // window's part stays small; the joining is done by what it returns.
    using Snapshot = std::function<Prepare()>;
    // Stores them all; runs on a worker thread, one write at a time.
    using Write = std::function<Settings::Status(const Values&)>;
    // How a write went, told on the window's thread.
    using Outcome = std::function<void(Settings::Status)>;

    // The delay is waited on the clock's time.
    ListSaver(Clock& clock, Snapshot snapshot, Write write, Outcome outcome,
              std::chrono::milliseconds delay);
    ~ListSaver() override;
    ListSaver(const ListSaver&) = delete;
    ListSaver& operator=(const ListSaver&) = delete;

    // A list changed: it is stored once the delay has passed since the first change not yet
    // stored, whatever changes follow meanwhile.
    void changed();
    // Waits for a write under way and forgets what is pending, for a caller that is about to
    // store the lists itself.
    void settle();
    // True while a change is waiting to be stored or being stored.
    bool busy() const;

private:
    void save();
    // Starts the wait for what the first change not yet stored has left of the delay.
    void wait();
    // Joins the finished write and tells how it went.
    void written();

    Snapshot m_snapshot;
    Write m_write;
    Outcome m_outcome;
    Clock& m_clock;
    qint64 m_delayMs;
    std::unique_ptr<ClockTimer> m_delay;
    std::optional<qint64> m_firstChange; // the clock's monotonic reading at the first change
                                         // not yet in a snapshot
    // The write under way: the thread is joined before its status is read, which is what
    // makes the status (and m_stored) safe to read here.
    std::thread m_writing;
    std::atomic<bool> m_done{false};
    QTimer m_watch; // looks for the write's end while one is under way
    Settings::Status m_status = Settings::Status::Ok;
    // What the last good write stored, so an unchanged list isn't written again; only the
    // write under way touches it, and writes run one after another.
    Values m_stored;
    bool m_again = false; // changed while a write was under way
};

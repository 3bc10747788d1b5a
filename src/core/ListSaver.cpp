#include "core/ListSaver.h"

#include <algorithm>

ListSaver::ListSaver(Clock& clock, Snapshot snapshot, Write write, Outcome outcome,
                     std::chrono::milliseconds delay)
    : m_snapshot(std::move(snapshot)), m_write(std::move(write)), m_outcome(std::move(outcome)),
      m_clock(clock), m_delayMs(delay.count()), m_delay(clock.timer([this] { save(); }, true))
{
    // The write's end is looked for, not posted: a look at an atomic flag now and then, only
    // while a write is under way, and the join after it, are a handover every thread checker
    // can follow.
    m_watch.setInterval(std::chrono::milliseconds(20));
    connect(&m_watch, &QTimer::timeout, this, [this] {
        if (m_done.load(std::memory_order_acquire))
            written();
    });
}

ListSaver::~ListSaver()
{
    if (m_writing.joinable())
        m_writing.join();
}

void ListSaver::changed()
{
    if (!m_firstChange)
        m_firstChange = m_clock.monotonic();
    if (m_writing.joinable())
        m_again = true;
    else if (!m_delay->isActive())
        wait();
}

void ListSaver::wait()
{
    const qint64 since = m_firstChange ? m_clock.monotonic() - *m_firstChange : 0;
    m_delay->setInterval(static_cast<int>(std::clamp<qint64>(m_delayMs - since, 0, m_delayMs)));
    m_delay->start();
}

void ListSaver::save()
{
    if (m_writing.joinable()) {
        m_again = true;
        return;
    }
    m_firstChange.reset(); // later changes are after the snapshot
    m_done.store(false, std::memory_order_relaxed);
    m_writing = std::thread([this, prepare = m_snapshot(), write = m_write] {
        Values values = prepare();
        Settings::Status status = Settings::Status::Ok;
        if (values != m_stored) {
            status = write(values);
            if (status == Settings::Status::Ok)
                m_stored = std::move(values);
        }
        m_status = status;
        m_done.store(true, std::memory_order_release);
    });
    m_watch.start();
}

void ListSaver::written()
{
    m_watch.stop();
    if (!m_writing.joinable())
        return;
    m_writing.join();
    if (m_outcome)
        m_outcome(m_status);
    if (m_again) {
        m_again = false;
        wait();
    }
}

void ListSaver::settle()
{
    m_delay->stop();
    m_again = false;
    m_firstChange.reset();
    written();
}

bool ListSaver::busy() const
{
    return m_delay->isActive() || m_writing.joinable() || m_again;
}

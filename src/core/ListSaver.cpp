#include "core/ListSaver.h"

ListSaver::ListSaver(Snapshot snapshot, Write write, Outcome outcome,
                     std::chrono::milliseconds delay)
    : m_snapshot(std::move(snapshot)), m_write(std::move(write)), m_outcome(std::move(outcome))
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(delay);
    connect(&m_delay, &QTimer::timeout, this, [this] { save(); });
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
    if (m_writing.joinable())
        m_again = true;
    else
        m_delay.start();
}

void ListSaver::save()
{
    if (m_writing.joinable()) {
        m_again = true;
        return;
    }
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
        m_delay.start();
    }
}

void ListSaver::settle()
{
    m_delay.stop();
    m_again = false;
    written();
}

bool ListSaver::busy() const
{
    return m_delay.isActive() || m_writing.joinable() || m_again;
}

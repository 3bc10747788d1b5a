#include "core/ListSaver.h"

#include <QtConcurrent/QtConcurrentRun>

ListSaver::ListSaver(Snapshot snapshot, Write write, Outcome outcome,
                     std::chrono::milliseconds delay)
    : m_snapshot(std::move(snapshot)), m_write(std::move(write)), m_outcome(std::move(outcome))
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(delay);
    connect(&m_delay, &QTimer::timeout, this, [this] { save(); });
    connect(&m_writing, &QFutureWatcher<Settings::Status>::finished, this, [this] { written(); });
}

ListSaver::~ListSaver()
{
    m_writing.waitForFinished();
}

void ListSaver::changed()
{
    if (m_writing.isRunning())
        m_again = true;
    else
        m_delay.start();
}

void ListSaver::save()
{
    if (m_writing.isRunning()) {
        m_again = true;
        return;
    }
    m_launched = true;
    m_writing.setFuture(
        QtConcurrent::run([this, prepare = m_snapshot(), write = m_write]() -> Settings::Status {
            Values values = prepare();
            if (values == m_stored)
                return Settings::Status::Ok;
            const Settings::Status status = write(values);
            if (status == Settings::Status::Ok)
                m_stored = std::move(values);
            return status;
        }));
}

void ListSaver::written()
{
    if (!m_launched)
        return; // already told, by settle()
    m_launched = false;
    const Settings::Status status = m_writing.result();
    if (m_outcome)
        m_outcome(status);
    if (m_again) {
        m_again = false;
        m_delay.start();
    }
}

void ListSaver::settle()
{
    m_delay.stop();
    m_again = false;
    m_writing.waitForFinished();
    written();
}

bool ListSaver::busy() const
{
    return m_delay.isActive() || m_writing.isRunning() || m_again;
}

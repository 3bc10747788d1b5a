#include "LockFileInstance.h"

#include "platform/linux/PrivateFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <unistd.h>

LockFileInstance::Folder LockFileInstance::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString problem;
    if (!runtime.isEmpty()) {
        const PrivateFolder folder(runtime);
        if (folder.isUsable())
            return {runtime, {}};
        problem = QStringLiteral("the runtime folder %1 (XDG_RUNTIME_DIR) cannot be trusted: %2; ")
                      .arg(runtime, folder.problem());
    }
    // Anyone may make a folder in the temporary folder: one of that name already there is
    // used only once it is seen to be this user's alone.
    const QString own =
        QDir(QDir::tempPath()).filePath(QStringLiteral("pictavo-%1").arg(::geteuid()));
    const PrivateFolder folder(own, PrivateFolder::Make::Yes);
    if (folder.isUsable())
        return {own, {}};
    return {{},
            problem +
                QStringLiteral("the folder %1 cannot be trusted: %2").arg(own, folder.problem())};
}

namespace {
// How long a lock file that names no copy is given to say one, as a copy that starts writes it.
constexpr int kSettlingTime = 1000; // ms
} // namespace

LockFileInstance::LockFileInstance()
{
    const Folder folder = runtimeFolder();
    m_problem = folder.problem;
    if (m_problem.isEmpty())
        m_path = folder.path + QStringLiteral("/pictavo.lock");
}

LockFileInstance::LockFileInstance(const QString& path) : m_path(path) {}

bool LockFileInstance::acquire()
{
    if (m_lock && m_lock->isLocked())
        return true;
    if (m_path.isEmpty())
        return false; // no folder to keep it in: m_problem says why
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale, never its age
    // A copy that starts at the same moment makes the file first and writes its process id
    // into it a moment later; one that ends removes it. Either way what the file says is
    // asked again for a short while before it is called a lock no copy holds.
    QDeadlineTimer settling(kSettlingTime);
    QLockFile::LockError error = QLockFile::NoError;
    for (;;) {
        if (m_lock->tryLock(0)) {
            m_problem.clear();
            return true;
        }
        // Held by a copy that runs: it names a process that is there (one that has gone
        // would have made the lock stale, and taken over).
        qint64 pid = 0;
        QString host;
        QString application;
        error = m_lock->error();
        if (error == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &application)) {
            m_problem.clear();
            return false;
        }
        if (error != QLockFile::LockFailedError || settling.hasExpired())
            break;
        QThread::msleep(10);
    }
    m_problem = QStringLiteral("the instance lock %1 cannot be taken: %2")
                    .arg(m_path, error == QLockFile::PermissionError
                                     ? QStringLiteral("it cannot be made there")
                                 : error == QLockFile::LockFailedError
                                     ? QStringLiteral("it names no copy that runs; remove it if "
                                                      "no copy of Pictavo runs")
                                     : QStringLiteral("it cannot be read"));
    return false;
}

void LockFileInstance::release()
{
    if (m_lock)
        m_lock->unlock();
}

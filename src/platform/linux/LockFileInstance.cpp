#include "LockFileInstance.h"

#include <QDir>
#include <QStandardPaths>

QString LockFileInstance::runtimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

QString LockFileInstance::defaultPath()
{
    return runtimeFolder() + QStringLiteral("/pictavo.lock");
}

LockFileInstance::LockFileInstance(const QString& path) : m_path(path) {}

bool LockFileInstance::acquire()
{
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale, never its age
    return m_lock->tryLock(0);
}

void LockFileInstance::release()
{
    if (m_lock)
        m_lock->unlock();
}

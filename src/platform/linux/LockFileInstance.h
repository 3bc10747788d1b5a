#pragma once

#include "platform/InstanceLock.h"

#include <QLockFile>
#include <QString>

#include <memory>

// A per-user lock file in the runtime folder. The lock records our process id, so a copy
// that crashed never blocks the next start.
class LockFileInstance final : public InstanceLock
{
public:
    // The user's runtime folder (XDG_RUNTIME_DIR), or the temporary folder without one: where
    // the files that say a copy runs live.
    static QString runtimeFolder();
    static QString defaultPath();

    explicit LockFileInstance(const QString& path = defaultPath());
    bool acquire() override;
    void release() override;

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

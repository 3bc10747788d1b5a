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
    // Where the files that say a copy runs (the lock, the socket) live: the session's runtime
    // folder (XDG_RUNTIME_DIR) when it is a real folder of this user's that no one else may
    // write in; else a folder made for this user alone in the temporary folder
    // ($TMPDIR/pictavo-UID), never the shared temporary folder itself. No path, and why, when
    // neither can be trusted.
    struct Folder
    {
        QString path;
        QString problem;
    };
    static Folder runtimeFolder();

    // The lock in runtimeFolder().
    LockFileInstance();
    explicit LockFileInstance(const QString& path);
    bool acquire() override;
    void release() override;
    QString problem() const override { return m_problem; }

private:
    QString m_path;
    QString m_problem;
    std::unique_ptr<QLockFile> m_lock;
};

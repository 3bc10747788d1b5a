// The Linux list of the platform's services.
#include "platform/linux/IniSettings.h"
#include "platform/linux/LockFileInstance.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/TerminationSignals.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/System.h"

// Each call builds a new set of the Linux services, each one owned by the returned System.
System makeSystem()
{
    return System{std::make_unique<IniSettings>(), std::make_unique<PosixFileSystem>(),
                  std::make_unique<SystemClock>(), std::make_unique<LockFileInstance>(),
                  std::make_unique<XdgAutostart>()};
}

// The caller owns the returned watcher, a TerminationSignals built with onRequest.
std::unique_ptr<QObject> watchEndRequests(std::function<void()> onRequest)
{
    return std::make_unique<TerminationSignals>(std::move(onRequest));
}

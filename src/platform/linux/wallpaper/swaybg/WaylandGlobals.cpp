/*
 * Connects to a Wayland compositor's socket and, in one round trip bounded by a deadline, collects
 * every global's interface name and counts the wl_output ones. askWaylandGlobals opens the Unix
 * socket itself and hands it to libwayland. It listens on the registry and on a sync callback
 * whose answer sets a flag, and dispatchUntil pumps events until that flag is set or time runs
 * out. After a failure only `problem` is filled in, with no partial list.
 */
#include "platform/linux/wallpaper/swaybg/WaylandGlobals.h"

#include <QDir>
#include <QFile>

#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void announced(void* data, wl_registry* /*registry*/, uint32_t /*name*/, const char* interface,
               uint32_t /*version*/)
{
    auto* globals = static_cast<WaylandGlobals*>(data);
    // Every announcement is kept, repeats included: two screens give "wl_output" twice and outputs
    // of 2.
    globals->interfaces.append(QString::fromUtf8(interface));
    if (std::strcmp(interface, "wl_output") == 0)
        ++globals->outputs;
}

// Removals are ignored, as the connection lasts only one round trip.
void withdrawn(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

const wl_registry_listener registryListener{announced, withdrawn};

void answered(void* data, wl_callback* /*callback*/, uint32_t /*serial*/)
{
    *static_cast<bool*>(data) = true;
}

const wl_callback_listener syncListener{answered};

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A connected socket to `path`, or -1 with errno set.
int connectTo(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating zero left by the zeroed struct, so a path of
    // sizeof(sun_path) bytes or more is refused, as is an empty one.
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof(address.sun_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // close() may change errno, so the connect error is saved and restored for the caller.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Dispatches events until `done`, or until `deadline`; the reason it stopped early, if it did.
QString dispatchUntil(wl_display* display, const bool& done,
                      std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    while (!done) {
        // prepare_read fails while events are already queued; dispatching them first may set
        // `done`.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return systemError(wl_display_get_error(display));
        }
        if (done) {
            wl_display_cancel_read(display);
            break;
        }
        // EAGAIN only means the socket buffer is full, so it is not treated as a failure.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            const int error = errno;
            wl_display_cancel_read(display);
            return systemError(error);
        }
        // Recomputed on each turn, so a poll interrupted by a signal does not extend the total
        // wait.
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        pollfd readable{wl_display_get_fd(display), POLLIN, 0};
        const int ready = left > 0 ? ::poll(&readable, 1, static_cast<int>(left)) : 0;
        if (ready <= 0) {
            const int error = errno;
            wl_display_cancel_read(display);
            // After a signal the loop starts over with the time still left.
            if (ready < 0 && error == EINTR)
                continue;
            if (ready < 0)
                return systemError(error);
            return QStringLiteral("it did not answer");
        }
        // Every prepare_read is matched by either this read or a cancel_read on each path above.
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            return systemError(wl_display_get_error(display));
    }
    return {};
}

} // namespace

QString waylandSocket(const QHash<QString, QString>& environment)
{
    QString display = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    // "wayland-1" with XDG_RUNTIME_DIR "/run/user/1000" gives "/run/user/1000/wayland-1".
    if (display.isEmpty() || QDir::isAbsolutePath(display))
        return display;
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return runtime.isEmpty() ? QString() : QDir(runtime).filePath(display);
}

WaylandGlobals askWaylandGlobals(const QString& socket, int timeoutMs)
{
    WaylandGlobals globals;
    const int fd = connectTo(QFile::encodeName(socket));
    if (fd < 0) {
        globals.problem = systemError(errno);
        return globals;
    }
    // The display owns the socket from here on, also when it fails.
    wl_display* display = wl_display_connect_to_fd(fd);
    if (display == nullptr) {
        globals.problem = systemError(errno);
        return globals;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    // The compositor answers the sync after it has announced every global.
    bool done = false;
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &syncListener, &done);
    const QString problem = dispatchUntil(
        display, done, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
    // The proxies are destroyed before the display that owns them is disconnected.
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!problem.isEmpty()) {
        globals = WaylandGlobals{};
        globals.problem = problem;
    }
    return globals;
}

#include "InstanceChannel.h"

#include "LockFileInstance.h"
#include "platform/linux/Descriptor.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// An answer names what failed and why, paths included.
constexpr int kMaxAnswer = 4096;

bool fillAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray native = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || static_cast<size_t>(native.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
    return true;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Waits up to timeoutMs for fd to be ready for events; false on time-out or error.
bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd ready{fd, events, 0};
    int result = 0;
    do {
        result = ::poll(&ready, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

// Reads one line of at most limit bytes (without its newline) within timeoutMs.
bool readLine(int fd, int limit, int timeoutMs, QByteArray& line)
{
    line.clear();
    char buffer[256];
    while (waitFor(fd, POLLIN, timeoutMs)) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        line.append(buffer, got);
        const qsizetype end = line.indexOf('\n');
        if (end >= 0) {
            line.truncate(end);
            return line.size() <= limit;
        }
        if (line.size() > limit)
            return false;
    }
    return false;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t wrote = ::send(fd, bytes.constData() + sent,
                                     static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        sent += wrote;
    }
    return true;
}
} // namespace

QString instanceChannelPath()
{
    const LockFileInstance::Folder folder = LockFileInstance::runtimeFolder();
    return folder.path.isEmpty() ? QString() : folder.path + QStringLiteral("/pictavo.socket");
}

InstanceServer::InstanceServer(Answer answer, QObject* parent)
    : QObject(parent), m_answer(std::move(answer))
{
}

InstanceServer::~InstanceServer()
{
    if (m_socket < 0)
        return;
    ::close(m_socket);
    ::unlink(QFile::encodeName(m_path).constData());
}

bool InstanceServer::listen(const QString& path, QString* error)
{
    sockaddr_un address{};
    if (!fillAddress(path, address)) {
        *error = QStringLiteral("the path is too long for a socket: ") + path;
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = systemError();
        return false;
    }
    // Only a socket is taken away, never a file of another kind that happens to be there.
    struct stat old
    {
    };
    if (::lstat(address.sun_path, &old) == 0 && S_ISSOCK(old.st_mode))
        ::unlink(address.sun_path);
    // Created with no access for others from the start, then made exactly owner-only.
    const mode_t previous = ::umask(0177);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(previous);
    if (!bound || ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 8) != 0) {
        *error = systemError();
        ::close(fd);
        return false;
    }
    m_socket = fd;
    m_path = path;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { serveOne(); });
    return true;
}

void InstanceServer::serveOne()
{
    const Descriptor peer(::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC));
    if (peer.get() < 0)
        return;
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        credentials.uid != ::getuid())
        return;
    // The request comes at once from a later start; a peer that sends nothing gets little time.
    constexpr int kRequestWaitMs = 500;
    QByteArray request;
    if (!readLine(peer.get(), kMaxRequest, kRequestWaitMs, request)) {
        writeAll(peer.get(), QByteArrayLiteral("refused\n"));
        return;
    }
    // Carrying a request out may let events through: the next one waits until this one is
    // answered.
    m_notifier->setEnabled(false);
    const QByteArray answer = m_answer(request);
    m_notifier->setEnabled(true);
    writeAll(peer.get(), answer + '\n');
}

InstanceReply askRunningCopy(const QString& path, const QByteArray& request, int timeoutMs)
{
    sockaddr_un address{};
    if (!fillAddress(path, address))
        return {InstanceReply::NoCopy, {}};
    struct stat info
    {
    };
    if (::lstat(address.sun_path, &info) != 0)
        return {InstanceReply::NoCopy, {}};
    // Only a socket of this user's that no one else may use is trusted with a request.
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 0077) != 0)
        return {
            InstanceReply::Failed,
            QStringLiteral("%1 is not a socket of this user's alone; it was not used").arg(path)};
    const Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return {InstanceReply::Failed, systemError()};
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Left by a copy that is gone.
        if (errno == ECONNREFUSED || errno == ENOENT)
            return {InstanceReply::NoCopy, {}};
        return {InstanceReply::Failed, systemError()};
    }
    QByteArray answer;
    if (!writeAll(fd.get(), request + '\n') || !readLine(fd.get(), kMaxAnswer, timeoutMs, answer))
        return {InstanceReply::Failed, QStringLiteral("the running copy did not answer")};
    return {InstanceReply::Answered, QString::fromUtf8(answer)};
}

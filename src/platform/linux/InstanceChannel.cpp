#include "InstanceChannel.h"

#include "LockFileInstance.h"
#include "platform/linux/Descriptor.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {
using SteadyClock = std::chrono::steady_clock;

// An answer names what failed and why, paths included.
constexpr qsizetype kMaxAnswer = 4096;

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

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISREG(mode))
        return QStringLiteral("a file");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    return QStringLiteral("a device");
}

// What stands at path, where a socket of this user's alone belongs, and what to do about it;
// empty when it is such a socket.
QString notOwnSocket(const QString& path, const struct stat& info)
{
    const QString remedy = QStringLiteral("; remove it and restart Pictavo");
    if (!S_ISSOCK(info.st_mode))
        return QStringLiteral("%1 is %2, not a socket").arg(path, kindOf(info.st_mode)) + remedy;
    if (info.st_uid != ::getuid())
        return QStringLiteral("%1 is a socket of user %2, not of this user (%3)")
                   .arg(path)
                   .arg(info.st_uid)
                   .arg(::getuid()) +
               remedy;
    if ((info.st_mode & 0077) != 0)
        return QStringLiteral("%1 is a socket other users may use too (mode 0%2)")
                   .arg(path)
                   .arg(info.st_mode & 0777, 3, 8, QLatin1Char('0')) +
               remedy;
    return {};
}

// Sends line and its newline at once or not at all: the peer's buffer has room for many
// short lines, and one that lets it fill up is not listening.
bool sendLine(int fd, const QByteArray& line)
{
    const QByteArray bytes = line + '\n';
    ssize_t sent = 0;
    do {
        sent = ::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()),
                      MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    return sent == bytes.size();
}
} // namespace

QString instanceChannelPath()
{
    const LockFileInstance::Folder folder = LockFileInstance::runtimeFolder();
    return folder.path.isEmpty() ? QString() : folder.path + QStringLiteral("/pictavo.socket");
}

// One later start's connection, from its accepting until its request is carried out or it
// is dropped.
struct InstanceServer::Connection
{
    explicit Connection(int fd) : socket(fd) {}
    ~Connection()
    {
        if (!notifier)
            return;
        // Dropped from within its own notifier's signal, too.
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Descriptor socket;
    // Gone already when the server ends while carrying this one's request out.
    QPointer<QSocketNotifier> notifier;
    QByteArray request;
    bool held = false;   // its whole request is in, waiting to be carried out
    quint64 arrival = 0; // held requests are carried out in the order they came in
    // Until the request must be in; once held, when the next "wait" is due.
    QDeadlineTimer due{InstanceServer::kRequestTime};
};

InstanceServer::InstanceServer(Answer answer, Ready ready, QObject* parent)
    : QObject(parent), m_answer(std::move(answer)), m_ready(std::move(ready))
{
    // Often enough for a request's time limit to be kept within a tenth of a second.
    constexpr std::chrono::milliseconds kTick{100};
    m_clock.setInterval(kTick);
    connect(&m_clock, &QTimer::timeout, this, [this] { keepTime(); });
}

InstanceServer::~InstanceServer()
{
    m_connections.clear();
    if (m_socket < 0)
        return;
    ::close(m_socket);
    removeSocket();
}

bool InstanceServer::listen(const QString& path, QString* error)
{
    sockaddr_un address{};
    if (!fillAddress(path, address)) {
        *error = QStringLiteral("the path is too long for a socket: ") + path;
        return false;
    }
    // Only a socket is taken away, never a file of another kind that happens to be there.
    struct stat old
    {
    };
    if (::lstat(address.sun_path, &old) == 0) {
        if (!S_ISSOCK(old.st_mode)) {
            *error = notOwnSocket(path, old);
            return false;
        }
        if (::unlink(address.sun_path) != 0) {
            *error = QStringLiteral("%1, left by a copy that is gone, cannot be removed (%2); "
                                    "remove it and restart Pictavo")
                         .arg(path, systemError());
            return false;
        }
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = systemError();
        return false;
    }
    // Created with no access for others from the start, then made exactly owner-only.
    const mode_t previous = ::umask(0177);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(previous);
    struct stat made
    {
    };
    if (!bound || ::chmod(address.sun_path, 0600) != 0 || ::lstat(address.sun_path, &made) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        *error = QStringLiteral("cannot listen at %1: %2").arg(path, systemError());
        ::close(fd);
        if (bound)
            ::unlink(address.sun_path);
        return false;
    }
    m_socket = fd;
    m_path = path;
    m_device = made.st_dev;
    m_inode = made.st_ino;
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { acceptAll(); });
    return true;
}

void InstanceServer::removeSocket()
{
    // Only the socket this server bound: never one a later copy has put in its place.
    const QByteArray native = QFile::encodeName(m_path);
    struct stat info
    {
    };
    if (::lstat(native.constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
        info.st_dev == m_device && info.st_ino == m_inode)
        ::unlink(native.constData());
}

void InstanceServer::acceptAll()
{
    for (;;) {
        const int fd = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break; // none left (or none to be had now): the notifier says when there are more
        }
        auto connection = std::make_unique<Connection>(fd);
        // Another user's request is refused unread.
        ucred credentials{};
        socklen_t size = sizeof credentials;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
            credentials.uid != ::getuid())
            continue;
        makeRoom();
        if (m_connections.size() >= kMaxConnections)
            continue; // every one has its request in: the newest gets no place
        Connection* opened = connection.get();
        opened->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(opened->notifier, &QSocketNotifier::activated, this,
                [this, opened] { readFrom(opened); });
        m_connections.push_back(std::move(connection));
    }
    watchTime();
}

void InstanceServer::makeRoom()
{
    if (m_connections.size() < kMaxConnections)
        return;
    const auto sending = std::find_if(m_connections.begin(), m_connections.end(),
                                      [](const auto& connection) { return !connection->held; });
    if (sending != m_connections.end())
        m_connections.erase(sending);
}

void InstanceServer::readFrom(Connection* connection)
{
    char buffer[256];
    for (;;) {
        const ssize_t got = ::recv(connection->socket.get(), buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            break;
        // The peer is gone, or has given up: its request goes with it. One line is all a
        // later start says; a peer that says more is none.
        if (got <= 0 || connection->held) {
            drop(connection);
            return;
        }
        QByteArray& request = connection->request;
        request.append(buffer, got);
        const qsizetype end = request.indexOf('\n');
        if (end > kMaxRequest || (end < 0 && request.size() > kMaxRequest)) {
            sendLine(connection->socket.get(), QByteArrayLiteral("refused"));
            drop(connection);
            return;
        }
        if (end >= 0) {
            request.truncate(end);
            // Heard: the peer knows from now on that it is only waiting its turn.
            connection->held = true;
            connection->arrival = ++m_arrivals;
            connection->due.setRemainingTime(kWaitEvery);
            if (!sendLine(connection->socket.get(), QByteArrayLiteral("wait"))) {
                drop(connection);
                return;
            }
        }
    }
    serveHeld();
}

void InstanceServer::keepTime()
{
    const auto late = [](const std::unique_ptr<Connection>& connection) {
        if (!connection->due.hasExpired())
            return false;
        const int fd = connection->socket.get();
        if (!connection->held) {
            sendLine(fd, QByteArrayLiteral("refused")); // too slow to say what it wants
            return true;
        }
        connection->due.setRemainingTime(kWaitEvery);
        return !sendLine(fd, QByteArrayLiteral("wait"));
    };
    m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(), late),
                        m_connections.end());
    serveHeld();
}

void InstanceServer::serveHeld()
{
    // One at a time: carrying a request out may let events through, among them other
    // requests, which wait their turn.
    while (!m_serving && (!m_ready || m_ready())) {
        const auto next = std::min_element(
            m_connections.begin(), m_connections.end(), [](const auto& one, const auto& other) {
                return one->held && (!other->held || one->arrival < other->arrival);
            });
        if (next == m_connections.end() || !(*next)->held)
            break;
        const std::unique_ptr<Connection> connection = std::move(*next);
        m_connections.erase(next);
        // A peer that has given up has shut its end: the send fails, and the request is
        // dropped, as the peer has said it was.
        if (!sendLine(connection->socket.get(), QByteArrayLiteral("taken")))
            continue;
        connection->notifier->setEnabled(false);
        const QPointer<InstanceServer> alive(this);
        m_serving = true;
        const QByteArray answer = m_answer(connection->request);
        if (!alive)
            return;
        m_serving = false;
        sendLine(connection->socket.get(), answer);
    }
    watchTime();
}

void InstanceServer::drop(const Connection* connection)
{
    const auto at =
        std::find_if(m_connections.begin(), m_connections.end(),
                     [connection](const auto& open) { return open.get() == connection; });
    if (at != m_connections.end())
        m_connections.erase(at);
    watchTime();
}

void InstanceServer::watchTime()
{
    if (m_connections.empty())
        m_clock.stop();
    else if (!m_clock.isActive())
        m_clock.start();
}

namespace {
// What a later start hears from the running copy, line by line.
class Hearing
{
public:
    explicit Hearing(int silenceMs) : m_silence(silenceMs) { renew(); }

    // Takes in what came.
    void take(const char* bytes, qsizetype size)
    {
        m_heard.append(bytes, size);
        qsizetype end = 0;
        while (!answered() && (end = m_heard.indexOf('\n')) >= 0) {
            const QByteArray line = m_heard.left(end);
            m_heard.remove(0, end + 1);
            if (line == "wait")
                renew();
            else if (line == "taken")
                m_taken = true;
            else
                m_answer = line;
        }
    }
    bool answered() const { return !m_answer.isNull(); }
    bool garbled() const { return m_heard.size() > kMaxAnswer; }
    bool taken() const { return m_taken; }
    const QByteArray& answer() const { return m_answer; }
    SteadyClock::time_point deadline() const { return m_deadline; }
    // How long to wait for more: once the request is taken, as long as it takes.
    int waitMs() const
    {
        if (m_taken)
            return -1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - SteadyClock::now());
        return int(std::max<qint64>(left.count(), 0));
    }
    QString silence() const
    {
        return QStringLiteral("%1 s").arg(double(m_silence.count()) / 1000.0);
    }

private:
    void renew() { m_deadline = SteadyClock::now() + m_silence; }

    std::chrono::milliseconds m_silence;
    SteadyClock::time_point m_deadline;
    QByteArray m_heard;
    QByteArray m_answer;
    bool m_taken = false;
};

// Connects fd, which does not block, to address; a copy too busy to take connections at
// once is tried again until deadline. 0, or the error.
int connectBy(int fd, const sockaddr_un& address, SteadyClock::time_point deadline)
{
    constexpr std::chrono::milliseconds kAgain{50};
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || SteadyClock::now() >= deadline)
            return errno;
        std::this_thread::sleep_for(kAgain);
    }
}

// Sends the whole request, waiting for room until deadline; a peer that closes the
// connection on it has answered first, and that answer is read all the same.
void sendRequest(int fd, const QByteArray& bytes, SteadyClock::time_point deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t wrote = ::send(fd, bytes.constData() + sent,
                                     static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (wrote > 0) {
            sent += wrote;
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        pollfd room{fd, POLLOUT, 0};
        if (wrote == 0 || errno != EAGAIN || left.count() <= 0 ||
            ::poll(&room, 1, int(left.count())) <= 0)
            return;
    }
}

InstanceReply failed(const QString& why)
{
    return {InstanceReply::Failed, why};
}

// The silence has lasted too long. Shutting the connection first makes any "taken" the copy
// sends from now on fail, so that it drops the request; what came before is still read.
InstanceReply giveUp(int fd, Hearing& hearing, const QString& option)
{
    ::shutdown(fd, SHUT_RDWR);
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
        hearing.take(buffer, got);
    if (hearing.answered())
        return {InstanceReply::Answered, QString::fromUtf8(hearing.answer())};
    if (hearing.taken())
        return failed(QStringLiteral("the running copy took %1, but its answer did not come "
                                     "within %2; it is being carried out all the same")
                          .arg(option, hearing.silence()));
    return failed(QStringLiteral("the running copy did not answer within %1; %2 was not "
                                 "carried out")
                      .arg(hearing.silence(), option));
}
} // namespace

InstanceReply askRunningCopy(const QString& path, const QByteArray& request, int silenceMs)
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
    const QString obstacle = notOwnSocket(path, info);
    const QString cannotAsk = QStringLiteral("could not ask the running copy: ");
    if (!obstacle.isEmpty())
        return failed(cannotAsk + obstacle);
    const Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0)
        return failed(cannotAsk + systemError());
    const QString option = QStringLiteral("--") + QString::fromLatin1(request);
    Hearing hearing(silenceMs);
    const int refused = connectBy(fd.get(), address, hearing.deadline());
    // Left by a copy that is gone.
    if (refused == ECONNREFUSED || refused == ENOENT)
        return {InstanceReply::NoCopy, {}};
    if (refused == EAGAIN)
        return failed(QStringLiteral("the running copy took no connection within %1; %2 was "
                                     "not carried out")
                          .arg(hearing.silence(), option));
    if (refused != 0)
        return failed(cannotAsk + QString::fromLocal8Bit(std::strerror(refused)));
    sendRequest(fd.get(), request + '\n', hearing.deadline());
    char buffer[256];
    while (!hearing.answered()) {
        if (hearing.garbled())
            return failed(
                QStringLiteral("the running copy's answer to %1 is not one it gives").arg(option));
        pollfd ready{fd.get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, hearing.waitMs());
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled == 0)
            return giveUp(fd.get(), hearing, option);
        const ssize_t got = polled < 0 ? -1 : ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // A reset is a close with the request left unread.
        if (got < 0 && errno != ECONNRESET)
            return failed(cannotAsk + systemError());
        if (got <= 0)
            return failed(hearing.taken()
                              ? QStringLiteral("the running copy ended while carrying %1 out, "
                                               "before it could answer")
                                    .arg(option)
                              : QStringLiteral("the running copy closed the connection "
                                               "without an answer; %1 was not carried out")
                                    .arg(option));
        hearing.take(buffer, got);
    }
    return {InstanceReply::Answered, QString::fromUtf8(hearing.answer())};
}

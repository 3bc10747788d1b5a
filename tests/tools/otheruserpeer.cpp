// otheruserpeer: asks over a local socket as a process of another user would. Started as root,
// it drops every group, becomes UID:GID for good, connects to SOCKET, sends REQUEST as one line
// and prints the answer line it hears (nothing when the other end closes unanswered).
//   otheruserpeer SOCKET UID GID REQUEST
// Exit status: 0 heard out (an answer, or the connection closed), 1 could not become that user,
// 2 could not connect, 3 neither answered nor closed within 5 s, 64 wrong arguments.
// Nothing but system calls and _exit: a leak check at exit would have to trace this process,
// which the change of user forbids.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
void say(int fd, const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + sent, text.size() - sent);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        sent += static_cast<size_t>(wrote);
    }
}

[[noreturn]] void end(int status, const std::string& why = {})
{
    if (!why.empty())
        say(STDERR_FILENO, "otheruserpeer: " + why + '\n');
    ::_exit(status);
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5)
        end(64, "usage: otheruserpeer SOCKET UID GID REQUEST");
    const std::string path = argv[1];
    const auto uid = static_cast<uid_t>(std::strtoul(argv[2], nullptr, 10));
    const auto gid = static_cast<gid_t>(std::strtoul(argv[3], nullptr, 10));
    // Groups first, while still allowed to change them; then no way back to root.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 ||
        ::getuid() != uid || ::geteuid() != uid || ::getgid() != gid || ::setuid(0) == 0)
        end(1, std::string("could not become ") + argv[2] + ':' + argv[3]);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        end(64, "the socket's path does not fit: " + path);
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        end(2, "cannot connect to " + path + ": " + std::strerror(errno));

    // A send the other end has already refused is heard out like any other.
    const std::string request = std::string(argv[4]) + '\n';
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[256];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, 5000);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            end(3, "no answer and no end within 5 s");
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // The end of the connection, or its reset when the request was left unread.
        if (got <= 0)
            break;
        answer.append(buffer, static_cast<size_t>(got));
        const size_t newline = answer.find('\n');
        if (newline != std::string::npos) {
            answer.resize(newline);
            break;
        }
    }
    say(STDOUT_FILENO, answer);
    end(0);
}

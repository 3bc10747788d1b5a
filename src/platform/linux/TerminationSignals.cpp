/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the Qt event loop through a pipe. The handler
 * arms an alarm and writes one byte to the pipe's non-blocking write end. A socket notifier on the
 * read end drains the pipe and calls the stored function. If the alarm fires first, the SIGALRM
 * handler writes a message and exits with status 1. The pipe is process-wide and made only once.
 * The destructor puts the three signals back to default handling and closes both ends.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::array kEndSignals{SIGTERM, SIGINT, SIGHUP};
// Whatever the program is doing when told to end, it is gone this many seconds later.
constexpr unsigned kSecondsToEnd = 2;

int g_pipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    // write() may change errno, and the interrupted code may be in the middle of reading it.
    const int saved = errno;
    ::alarm(kSecondsToEnd);
    const char byte = 1;
    // The pipe is non-blocking, so a full pipe drops the byte instead of blocking the handler; an
    // unread byte already wakes the loop.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

extern "C" void onEndDeadline(int)
{
    static const char message[] = "pictavo: still not ended two seconds after being told to; "
                                  "ending now\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(1);
}

bool install(int signal, void (*handler)(int), int flags)
{
    struct sigaction action
    {
    };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    if (::sigaction(signal, &action, nullptr) == 0)
        return true;
    qWarning("Pictavo cannot watch for signal %d (%s): being told to end will end it without "
             "saving",
             signal, std::strerror(errno));
    return false;
}

void closePipe()
{
    for (int& end : g_pipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}
} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
    // The pipe is made only when no earlier object left one open.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Pictavo cannot watch for signals (%s): being told to end will end it without "
                 "saving",
                 std::strerror(errno));
        return;
    }
    install(SIGALRM, onEndDeadline, 0);
    for (const int signal : kEndSignals)
        install(signal, onTerminationSignal, SA_RESTART);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // All waiting bytes are drained, so several signals in a row give one call.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        if (m_onSignal)
            m_onSignal();
    });
}

TerminationSignals::~TerminationSignals()
{
    for (const int signal : kEndSignals)
        install(signal, SIG_DFL, 0);
    delete m_notifier;
    m_notifier = nullptr;
    closePipe();
}

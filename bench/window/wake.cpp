// What a wake-up costs a process of a given size on this machine, for scale beside the
// program's CPU at rest: no Qt, no X, just KB kilobytes of memory written once and a timerfd
// that wakes the process once a second to do nothing. On some virtual machines a wake-up costs
// in proportion to the memory the process holds, whatever it then does.
//   bench_wake KB
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

int main(int argc, char* argv[])
{
    char* end = nullptr;
    const long kilobytes = argc == 2 ? std::strtol(argv[1], &end, 10) : -1;
    if (argc != 2 || *end != '\0' || kilobytes < 0) {
        std::fprintf(stderr, "usage: bench_wake KB\n");
        return 2;
    }
    // Written, so that every page is really there, and held to the end.
    std::vector<char> held(static_cast<size_t>(kilobytes) * 1024, 1);
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const itimerspec second{{1, 0}, {1, 0}};
    if (timer < 0 || timerfd_settime(timer, 0, &second, nullptr) != 0) {
        std::perror("bench_wake: timerfd");
        return 1;
    }
    for (;;) {
        pollfd ready{timer, POLLIN, 0};
        if (poll(&ready, 1, -1) < 0)
            continue;
        std::uint64_t expirations = 0;
        if (read(timer, &expirations, sizeof expirations) < 0)
            continue;
    }
}

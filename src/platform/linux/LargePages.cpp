/*
 * Asks the kernel to back large buffers with huge pages, limited to the whole pages inside the
 * buffer. Buffers under 4 MiB are left alone.
 */
#include "platform/LargePages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

void preferLargePages(void* data, qsizetype bytes)
{
    constexpr qsizetype kWorthIt = qsizetype(4) << 20;
    if (bytes < kWorthIt)
        return;
    // madvise() takes whole pages: those that lie wholly inside the buffer.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // With a page of 4096 and begin at 4100, skipped is (4096 - 4) % 4096 = 4092, so advice starts
    // at 8192.
    const std::uintptr_t skipped = (page - begin % page) % page;
    const std::uintptr_t end = (begin + static_cast<std::uintptr_t>(bytes)) / page * page;
    if (end > begin + skipped)
        ::madvise(static_cast<char*>(data) + skipped, end - begin - skipped, MADV_HUGEPAGE);
}

#pragma once

#include <cstddef>

// The pictures the decoder and the drawing thread share are written by libjpeg and Qt's JPEG
// plugin and read by Qt's painter: code not built with ThreadSanitizer, whose memory accesses
// it cannot see. These tell it of them, at the moment rows are handed over from one thread to
// the other, so that it checks the handover: a row read on one thread that the other had not
// handed over first is reported as a data race. Without ThreadSanitizer they are nothing.

#if defined(__SANITIZE_THREAD__)
#define PICTAVO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PICTAVO_THREAD_SANITIZER 1
#endif
#endif

#ifdef PICTAVO_THREAD_SANITIZER
// ThreadSanitizer's own entry points (compiler-rt tsan_interface.cpp); no public header has them.
extern "C" void __tsan_read_range(void* address, unsigned long size);  // NOLINT
extern "C" void __tsan_write_range(void* address, unsigned long size); // NOLINT
#endif

// This thread has written `size` bytes at `address`, by code ThreadSanitizer does not see.
inline void tsanWritten([[maybe_unused]] const void* address, [[maybe_unused]] std::size_t size)
{
#ifdef PICTAVO_THREAD_SANITIZER
    if (size > 0)
        __tsan_write_range(const_cast<void*>(address), size);
#endif
}

// This thread reads `size` bytes at `address`, by code ThreadSanitizer does not see.
inline void tsanRead([[maybe_unused]] const void* address, [[maybe_unused]] std::size_t size)
{
#ifdef PICTAVO_THREAD_SANITIZER
    if (size > 0)
        __tsan_read_range(const_cast<void*>(address), size);
#endif
}

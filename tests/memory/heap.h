// Bytes the process has allocated and not freed: the sanitizer's allocator when it owns the
// heap, glibc's count otherwise.
#pragma once

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define WARDLEBEE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WARDLEBEE_ASAN 1
#endif
#endif

#if defined(WARDLEBEE_ASAN)
#include <sanitizer/lsan_interface.h>
// The sanitizer runtime's count of live heap bytes (gcc ships no header declaring it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace memtest {

inline size_t heapBytesInUse() {
#if defined(WARDLEBEE_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;  // large blocks are mapped on their own
#endif
}

// Unreachable allocations right now: LeakSanitizer's report (printed) and whether it found any.
// Without the sanitizer there is nothing to ask: false.
inline bool leakSanitizerFindsLeaks() {
#if defined(WARDLEBEE_ASAN)
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

inline bool haveLeakSanitizer() {
#if defined(WARDLEBEE_ASAN)
    return true;
#else
    return false;
#endif
}

}  // namespace memtest

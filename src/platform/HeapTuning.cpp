#include "platform/HeapTuning.h"

// Any C library header defines __GLIBC__ on glibc; it must come before the test of it, or the
// tuning silently compiles to nothing.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

bool KeepLargeBlocksInHeap() {
#ifdef __GLIBC__
    const bool mmap = mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1;
    const bool trim = mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024) == 1;
    return mmap && trim;
#else
    return false;
#endif
}

#include <QtTest>

#include "platform/HeapTuning.h"

#include <cstdlib>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

// AddressSanitizer brings an allocator of its own, which glibc's settings do not reach.
#if defined(__SANITIZE_ADDRESS__)
#define HEAP_REPLACED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_REPLACED 1
#endif
#endif

// The heap setting for long print runs: a block of the size Qt's PDF writer takes for every
// stream it compresses must come from the heap, not from a mapping of its own that is handed
// back to the system when freed.
class TestHeapTuning : public QObject {
    Q_OBJECT

private slots:
    void largeBlocksComeFromTheHeap() {
#if !defined(__GLIBC__)
        QSKIP("the heap is tuned on glibc only");
#elif defined(HEAP_REPLACED)
        QSKIP("the sanitizer's allocator stands in for glibc's");
#else
        // Nothing before this has freed a large mapped block (which would raise glibc's
        // threshold by itself), so without the setting the block below would be mapped.
        QVERIFY(KeepLargeBlocksInHeap());
        const size_t mappedBefore = mallinfo2().hblkhd;
        void *block = std::malloc(20 * 1024 * 1024);
        QVERIFY(block);
        std::memset(block, 1, 20 * 1024 * 1024);  // used, so the allocation cannot be left out
        const size_t mappedDuring = mallinfo2().hblkhd;
        std::free(block);
        QCOMPARE(mappedDuring, mappedBefore);
#endif
    }
};

QTEST_APPLESS_MAIN(TestHeapTuning)
#include "tst_heaptuning.moc"

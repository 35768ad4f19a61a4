#pragma once
// How the process's heap treats large blocks: a whole-process decision, made once by main()
// (and by the benchmarks, so that they measure what the program does).

// Qt's PDF writer takes a 10 MB buffer for every stream it compresses, and glibc hands such a
// block back to the system on every free and faults it in again for the next page. Keeping
// freed blocks of up to 32 MB in the heap makes a print run of a thousand pages about twice as
// fast, without raising the peak memory (the untouched part of the buffer is never resident).
// Does nothing where the C library is not glibc. True when the heap took the setting.
bool KeepLargeBlocksInHeap();

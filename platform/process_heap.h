// SPDX-License-Identifier: MIT
// Settings of the process's heap, each made once: at the program's start,
// or by the FreeType engine before it starts its loading thread.
#ifndef KELINI_PLATFORM_PROCESS_HEAP_H_
#define KELINI_PLATFORM_PROCESS_HEAP_H_

#include <malloc.h>

namespace platform {

// Blocks of 128 KiB and more come from the system each time and go back to
// it when freed. glibc otherwise raises that bound to the largest block freed
// so far and keeps in the program's memory what is freed below it: the
// buffers the start-up holds only for a moment (the sort's keys of the
// folder's names, the merge's index, the copies a growing list leaves
// behind) would stay part of the program's memory for its lifetime. Does
// nothing where the C library has no such setting.
inline void ReturnLargeBlocksWhenFreed() {
#ifdef M_MMAP_THRESHOLD
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// One heap for every thread (glibc gives a second thread a heap of its own):
// what a thread frees is reused by the program's later allocations rather
// than kept aside. Does nothing where the C library has no such setting.
inline void UseOneHeapForEveryThread() {
#ifdef M_ARENA_MAX
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace platform

#endif  // KELINI_PLATFORM_PROCESS_HEAP_H_

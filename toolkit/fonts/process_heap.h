// SPDX-License-Identifier: MIT
// A setting of the whole process, made by the FreeType engine before it
// starts the program's only second thread (its loading thread).
#ifndef KELINI_TOOLKIT_FONTS_PROCESS_HEAP_H_
#define KELINI_TOOLKIT_FONTS_PROCESS_HEAP_H_

#include <malloc.h>

namespace toolkit {

// One heap for every thread (glibc gives a second thread a heap of its own):
// what a thread frees is reused by the program's later allocations rather
// than kept aside. Does nothing where the C library has no such setting.
inline void UseOneHeapForEveryThread() {
#ifdef M_ARENA_MAX
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_FONTS_PROCESS_HEAP_H_

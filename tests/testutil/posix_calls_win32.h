// SPDX-License-Identifier: MIT
// Force-included into the shared tests and their helpers when they are built
// for Windows: the few POSIX calls they make that mingw-w64 lacks or spells
// otherwise. Killing the process is TerminateProcess, which like SIGKILL ends
// it at once with nothing flushed or cleaned up; a folder's mode is ignored.
#ifndef KELINI_TESTS_TESTUTIL_POSIX_CALLS_WIN32_H_
#define KELINI_TESTS_TESTUTIL_POSIX_CALLS_WIN32_H_

#ifdef __cplusplus
#include <direct.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#undef CreateWindow  // the toolkit's names, not the SDK's macros
#undef DrawText
#undef SetCurrentDirectory

inline constexpr int SIGKILL = 9;
inline int kill(int, int signal) {
  TerminateProcess(GetCurrentProcess(), 128 + signal);
  return 0;
}
inline int mkdir(const char* name, int) { return _mkdir(name); }
#endif

#endif  // KELINI_TESTS_TESTUTIL_POSIX_CALLS_WIN32_H_

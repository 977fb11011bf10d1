// Force-included into the fault-injecting file system when it is built for
// Windows: its "kill the process" step as TerminateProcess, which like SIGKILL
// ends the process at once with nothing flushed or cleaned up.
#ifndef KELINI_TESTS_WINE_KILL_SELF_WIN32_H_
#define KELINI_TESTS_WINE_KILL_SELF_WIN32_H_

#include <process.h>
#include <windows.h>

inline constexpr int SIGKILL = 9;
inline int kill(int, int signal) {
  TerminateProcess(GetCurrentProcess(), 128 + signal);
  return 0;
}

#endif  // KELINI_TESTS_WINE_KILL_SELF_WIN32_H_

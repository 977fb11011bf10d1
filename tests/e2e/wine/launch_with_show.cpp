// SPDX-License-Identifier: MIT
// Starts a program the way a shortcut set to "Minimised" or "Maximised"
// starts it: with STARTF_USESHOWWINDOW and the show command in its start-up
// information, in the current directory. Waits for it and exits with its
// exit code.
//   launch_with_show.exe {minimized|maximized} PROGRAM.exe
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: launch_with_show {minimized|maximized} PROGRAM.exe\n");
    return 2;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow =
      std::strcmp(argv[1], "maximized") == 0 ? SW_SHOWMAXIMIZED : SW_SHOWMINNOACTIVE;
  std::string command = std::string("\"") + argv[2] + "\"";
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(argv[2], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "cannot start %s: error %lu\n", argv[2], GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 2;
  GetExitCodeProcess(process.hProcess, &code);
  return int(code);
}

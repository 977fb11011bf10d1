// SPDX-License-Identifier: MIT
// Posts WM_MOUSEWHEEL messages to a program's window, as a precision
// touchpad's driver sends them: small deltas, one message each, at a screen
// point. For the end-to-end tests of the Win32 backend's wheel.
//   post_wheel TITLE X Y DELTA...
// Exits with 1 when no visible window of the toolkit's class has that title.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: post_wheel TITLE X Y DELTA...\n");
    return 2;
  }
  HWND window = FindWindowA("KelIniForm", argv[1]);
  if (window == nullptr || !IsWindowVisible(window)) {
    std::fprintf(stderr, "no window \"%s\"\n", argv[1]);
    return 1;
  }
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  for (int i = 4; i < argc; ++i) {
    const short delta = short(std::atoi(argv[i]));
    PostMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(delta)), MAKELPARAM(x, y));
  }
  return 0;
}

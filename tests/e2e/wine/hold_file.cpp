// SPDX-License-Identifier: MIT
// Holds a file open without sharing, as a game or an editor may, until a
// second file appears; says "held" on its output once it holds the file.
//   hold_file.exe FILE RELEASE_WHEN_THIS_EXISTS
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: hold_file FILE RELEASE_WHEN_THIS_EXISTS\n");
    return 2;
  }
  HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot hold %s: error %lu\n", argv[1], GetLastError());
    return 2;
  }
  std::printf("held\n");
  std::fflush(stdout);
  while (GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES) Sleep(20);
  CloseHandle(file);
  return 0;
}

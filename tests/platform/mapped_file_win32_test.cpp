// SPDX-License-Identifier: MIT
// A mount file that another program holds open and has mapped into memory
// (as some editors and viewers read files), letting others read and write it:
// the save writes in place, and a shorter list cannot cut the mapped file to
// its length. The save stops with the system's code 1224, which the error box
// shows as "I/O error 1224.", and the file keeps its bytes. Under Wine on the
// build machine.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "mountlist/mount_file.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/win32/win32_io.h"  // <windows.h>

namespace {

std::string ReadAll(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MappedMountFileTest, AShorterListStopsWithError1224AndKeepsTheBytes) {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  const std::string dir =
      std::string(base) + "kelini-mapped-" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr)) << GetLastError();
  platform::FileSystem& fs = platform::FileSystem::Default();
  fs.SetCurrentDirectory(dir);
  const std::string old_bytes = "3\r\na.kel\r\nb.kel\r\nc.kel\r\n";
  std::ofstream("kel.ini", std::ios::binary) << old_bytes;

  // Mapped the way a reader that maps files does, the file held open as it
  // is read, others let read and write it.
  HANDLE file = CreateFileA("kel.ini", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr);

  int code = 0;
  std::string message;
  try {
    auto replacing = fs.OpenForReplacing("kel.ini", mountlist::kMountFileEnding);
    const std::string new_bytes = "1\r\na.kel\r\n";
    replacing->Write(new_bytes.data(), new_bytes.size());
    replacing->Commit();
  } catch (const platform::EInOutError& error) {
    code = error.ErrorCode();
    message = error.what();
  }
  EXPECT_EQ(code, 1224);
  EXPECT_EQ(message, "I/O error 1224");
  EXPECT_EQ(ReadAll("kel.ini"), old_bytes);

  UnmapViewOfFile(view);
  CloseHandle(mapping);
  CloseHandle(file);
  SetCurrentDirectoryA("\\");
  for (const char* name : {"kel.ini"}) DeleteFileA((dir + "\\" + name).c_str());
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      DeleteFileA((dir + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  RemoveDirectoryA(dir.c_str());
}

}  // namespace

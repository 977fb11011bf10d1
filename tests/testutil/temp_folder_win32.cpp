// SPDX-License-Identifier: MIT
// The mount list tests' folder and file helpers on Windows: what
// temp_folder_posix.cpp does with POSIX calls, done with
// std::filesystem and file attributes. A file mode's owner write bit is the
// read-only attribute: 0644 is a normal file, 0444 a read-only one.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tests/testutil/temp_folder.h"

namespace mountlist_test {

TempFolder::TempFolder() {
  previous_ = std::filesystem::current_path().string();
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
    std::filesystem::path candidate = base / ("kelini-test-" + std::to_string(n));
    if (CreateDirectoryA(candidate.string().c_str(), nullptr)) {
      path_ = candidate.string();
      break;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot make a folder");
  }
  std::filesystem::current_path(path_);
}

TempFolder::~TempFolder() {
  std::filesystem::current_path(previous_);
  RemoveTree(path_, [](const std::filesystem::directory_entry& entry) {
    SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
  });
}

HeldFile::HeldFile(const std::string& name)
    : handle_(reinterpret_cast<intptr_t>(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                     nullptr))) {
  if (reinterpret_cast<HANDLE>(handle_) == INVALID_HANDLE_VALUE) {
    handle_ = 0;
    throw std::runtime_error("cannot hold " + name);
  }
}

void HeldFile::Release() {
  if (handle_ != 0) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = 0;
}

void WriteBytes(const std::string& name, const std::string& bytes, mode_t mode) {
  SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL);
  ReplaceContent(name, bytes);
  SetFileAttributesA(name.c_str(), (mode & 0200) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY);
}

mode_t ModeOf(const std::string& name) {
  DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  return (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644;
}

}  // namespace mountlist_test

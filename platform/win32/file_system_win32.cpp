// SPDX-License-Identifier: MIT
// The file system on Win32: reading, and the rooms it hands the rest to (the
// save: replacing_file_win32.cpp; the listing: find_files_win32.cpp). Every
// failure raises EInOutError with the code GetLastError gives: Windows codes
// need no mapping.
//
// The mount file is read with read access, shared for reading, open existing.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/find_files.h"
#include "platform/win32/paths_win32.h"
#include "platform/win32/replacing_file_win32.h"
#include "platform/win32/win32_io.h"  // <windows.h>

namespace platform {
namespace {

using win32::FromUtf8;
using win32::Handle;
using win32::RaiseError;
using win32::RaiseLastError;
using win32::ToUtf8;

// Reads no more than the `size` bytes the file had when opened.
class Win32ReadableFile : public ReadableFile {
 public:
  Win32ReadableFile(Handle file, uint64_t size) : file_(std::move(file)), left_(size) {}

  size_t Read(char* buf, size_t n) override {
    DWORD got = 0;
    DWORD want = DWORD(std::min<uint64_t>({n, uint64_t{1} << 30, left_}));
    if (want == 0) return 0;
    if (!ReadFile(file_.get(), buf, want, &got, nullptr)) RaiseLastError();
    left_ -= got;
    return got;
  }

  void Close() override {
    if (file_.Valid()) file_.Close();
  }

 private:
  Handle file_;
  uint64_t left_;
};

class Win32FileSystem : public FileSystem {
 public:
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& name) override {
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) RaiseLastError();
    Handle file(handle);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) RaiseLastError();
    if (static_cast<uint64_t>(size.QuadPart) > kReadableFileSizeLimit) RaiseError(kFileTooLarge);
    return std::make_unique<Win32ReadableFile>(std::move(file),
                                               static_cast<uint64_t>(size.QuadPart));
  }

  std::unique_ptr<WritableFile> OpenForReplacing(const std::string& name,
                                                 const DataEnding& ending) override {
    return win32::OpenReplacement(name, ending);
  }

  // The directory in UTF-8, so that a folder of any name comes back whole
  // (the ANSI code page would turn what it cannot spell into '?').
  std::string CurrentDirectory() override {
    std::wstring dir(MAX_PATH, L'\0');
    for (;;) {
      DWORD n = GetCurrentDirectoryW(DWORD(dir.size()), dir.data());
      if (n == 0) RaiseLastError();
      if (n < dir.size()) {
        dir.resize(n);
        return ToUtf8(dir);
      }
      dir.resize(n);  // n counts the terminating NUL when the buffer is short
    }
  }

  void SetCurrentDirectory(const std::string& dir) override {
    if (!SetCurrentDirectoryW(FromUtf8(dir).c_str())) RaiseLastError();
  }

  NameList FindFiles(const std::string& mask) override { return FindFilesInCurrentDirectory(mask); }
};

}  // namespace

FileSystem& FileSystem::Default() {
  static Win32FileSystem file_system;
  return file_system;
}

}  // namespace platform

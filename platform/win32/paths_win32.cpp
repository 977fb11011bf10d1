// SPDX-License-Identifier: MIT
#include "platform/win32/paths_win32.h"

#include <algorithm>
#include <string>

#include "platform/win32/win32_io.h"  // <windows.h>

namespace platform::win32 {

// The paths the save builds are wide, so that a folder of any name works; the
// name it is given is in the ANSI code page, as the mount file's names are.
std::wstring FromAnsi(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  if (n <= 0) RaiseLastError();
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), n);
  return wide;
}

// UTF-8 and back, for names compared and built as bytes (the temporary
// names) and for the current directory; every wide name has a UTF-8 spelling.
std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(std::max(n, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::wstring FromUtf8(const std::string& bytes) {
  if (bytes.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  std::wstring wide(size_t(std::max(n, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), wide.data(), n);
  return wide;
}

// The folder part of a full path, with its trailing separator.
std::wstring FolderOf(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring FullPath(const std::wstring& name) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetFullPathNameW(name.c_str(), DWORD(path.size()), path.data(), nullptr);
    if (n == 0) RaiseLastError();
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(n);
  }
}

}  // namespace platform::win32

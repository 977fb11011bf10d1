// SPDX-License-Identifier: MIT
#include <string>
#include <string_view>

#include "platform/file_name_rules.h"
#include "platform/find_files.h"
#include "platform/win32/win32_io.h"  // <windows.h>

namespace platform {
namespace {

using win32::RaiseError;
using win32::RaiseLastError;

// `text` (ASCII here: a mask) in UTF-16.
std::wstring Widen(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), int(wide.size()));
  if (n <= 0) RaiseLastError();
  wide.resize(size_t(n) - 1);
  return wide;
}

// The ANSI code page's bytes for `wide` in *narrow; false when a character
// has none there (\u00E9 under 1251; \u0109 under 1252, which best fit
// would turn into a plain c). The game could not open a file so named by
// the name the mount file would hold.
bool NarrowExactly(const wchar_t* wide, std::string* narrow) {
  const UINT code_page = GetACP();
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* lost = utf8 ? nullptr : &used_default;
  int n = WideCharToMultiByte(code_page, flags, wide, -1, nullptr, 0, nullptr, lost);
  if (n <= 0 || used_default) return false;
  narrow->assign(size_t(n), '\0');
  n = WideCharToMultiByte(code_page, flags, wide, -1, narrow->data(), n, nullptr, lost);
  if (n <= 0 || used_default) return false;
  narrow->resize(size_t(n) - 1);
  return true;
}

}  // namespace

NameList FindFilesInCurrentDirectory(const std::string& mask) {
  NameList names;
  const FileMask name_mask(std::string_view(mask).substr(mask.find_last_of("\\/:") + 1));
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(Widen(mask).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return names;
    RaiseError(code);
  }
  constexpr DWORD kLeftOut =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  std::string name;
  do {
    if (found.dwFileAttributes & kLeftOut) continue;
    if (!NarrowExactly(found.cFileName, &name) || !name_mask.Matches(name)) continue;
    try {
      names.push_back(name);
    } catch (...) {
      FindClose(find);
      throw;
    }
  } while (FindNextFileW(find, &found));
  DWORD code = GetLastError();
  FindClose(find);
  if (code != ERROR_NO_MORE_FILES) RaiseError(code);
  return names;
}

}  // namespace platform

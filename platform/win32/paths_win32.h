// SPDX-License-Identifier: MIT
// Names and paths on Win32, shared by the file system's rooms: the spellings
// of a name (the ANSI code page, UTF-8, UTF-16) and full paths.
#ifndef KELINI_PLATFORM_WIN32_PATHS_WIN32_H_
#define KELINI_PLATFORM_WIN32_PATHS_WIN32_H_

#include <string>

namespace platform::win32 {

// The paths the save builds are wide, so that a folder of any name works; the
// name it is given is in the ANSI code page, as the mount file's names are.
std::wstring FromAnsi(const std::string& text);

// UTF-8 and back, for names compared and built as bytes (the temporary
// names) and for the current directory; every wide name has a UTF-8 spelling.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& bytes);

// The folder part of a full path, with its trailing separator.
std::wstring FolderOf(const std::wstring& path);

// The full path of `name` (relative to the current directory).
std::wstring FullPath(const std::wstring& name);

}  // namespace platform::win32

#endif  // KELINI_PLATFORM_WIN32_PATHS_WIN32_H_

// SPDX-License-Identifier: MIT
// The Win32 side of file errors and writes, shared by the Win32 file system
// and its tests. Windows codes are our codes: GetLastError needs no mapping.
#ifndef KELINI_PLATFORM_WIN32_WIN32_IO_H_
#define KELINI_PLATFORM_WIN32_WIN32_IO_H_

#include <windows.h>
#undef SetCurrentDirectory  // FileSystem's method, not the SDK's macro

#include <cstddef>

namespace platform::win32 {

// Raises EInOutError with `code`.
[[noreturn]] void RaiseError(DWORD code);
// Raises EInOutError with GetLastError's code.
[[noreturn]] void RaiseLastError();

using WriteFunction = BOOL(WINAPI*)(HANDLE file, LPCVOID data, DWORD n, LPDWORD written,
                                    LPOVERLAPPED overlapped);

// Writes all n bytes to `file`, going on after a write that reports success
// for fewer bytes (a filling disk does that). Raises the I/O error of the
// first failed call, and kDiskFull for a call that writes nothing.
// `write_fn` stands in for WriteFile in tests.
void WriteAll(HANDLE file, const char* data, size_t n, WriteFunction write_fn = nullptr);

}  // namespace platform::win32

#endif  // KELINI_PLATFORM_WIN32_WIN32_IO_H_

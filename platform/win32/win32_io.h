// SPDX-License-Identifier: MIT
// The Win32 side of file errors, handles and writes, shared by the Win32 file
// system and its tests. Windows codes are our codes: GetLastError needs no mapping.
#ifndef KELINI_PLATFORM_WIN32_WIN32_IO_H_
#define KELINI_PLATFORM_WIN32_WIN32_IO_H_

#include <windows.h>
#undef SetCurrentDirectory  // FileSystem's method, not the SDK's macro

#include <cstddef>
#include <utility>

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

// Owns a handle and closes it when dropped.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Drop(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}

  HANDLE get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Drop() { Reset(INVALID_HANDLE_VALUE); }
  void Reset(HANDLE handle) {
    if (Valid()) CloseHandle(handle_);
    handle_ = handle;
  }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  // Closes now; raises the error of a failed close.
  void Close() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) RaiseLastError();
  }

 private:
  HANDLE handle_;
};

}  // namespace platform::win32

#endif  // KELINI_PLATFORM_WIN32_WIN32_IO_H_

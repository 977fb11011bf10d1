// SPDX-License-Identifier: MIT
#include "platform/win32/win32_io.h"

#include <algorithm>

#include "platform/exception.h"

namespace platform::win32 {

// Turns failed Win32 calls into EInOutError under the system's own code and writes buffers of any
// length in pieces.
void RaiseError(DWORD code) { throw EInOutError(int(code)); }

void RaiseLastError() { RaiseError(GetLastError()); }

void WriteAll(HANDLE file, const char* data, size_t n, WriteFunction write_fn) {
  if (write_fn == nullptr) write_fn = WriteFile;
  while (n > 0) {
    // A size_t can exceed a DWORD, so each call asks for 1 GiB at most.
    DWORD chunk = DWORD(std::min<size_t>(n, size_t{1} << 30));
    DWORD written = 0;
    if (!write_fn(file, data, chunk, &written, nullptr)) RaiseLastError();
    if (written == 0) RaiseError(kDiskFull);
    data += written;
    n -= written;
  }
}

}  // namespace platform::win32

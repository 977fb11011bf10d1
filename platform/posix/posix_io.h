// SPDX-License-Identifier: MIT
// The POSIX side of file errors and writes, shared by the POSIX file system
// and its tests.
#ifndef KELINI_PLATFORM_POSIX_POSIX_IO_H_
#define KELINI_PLATFORM_POSIX_POSIX_IO_H_

#include <sys/types.h>

#include <cstddef>

namespace platform::posix {

// The code (platform/exception.h) for an errno value: the Windows number
// for the same failure, or kErrnoCodeBase + the value where there is none.
int ErrorCodeFromErrno(int error_number);

// Raises EInOutError with the code for `error_number`.
[[noreturn]] void RaiseErrno(int error_number);

using WriteFunction = ssize_t (*)(int fd, const void* data, size_t n);

// Writes all n bytes to fd at its current offset, going on after short
// writes and interrupted calls. Raises the I/O error of the first failed call.
// `write_fn` stands in for write(2) in tests.
void WriteAll(int fd, const char* data, size_t n, WriteFunction write_fn = nullptr);

// Writes all n bytes to fd at `offset` (not moving its offset), in one call
// unless the system writes fewer bytes. Raises as WriteAll does.
void WriteAllAt(int fd, const char* data, size_t n, off_t offset);

}  // namespace platform::posix

#endif  // KELINI_PLATFORM_POSIX_POSIX_IO_H_

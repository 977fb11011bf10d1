// SPDX-License-Identifier: MIT
// The POSIX side of file errors and writes, shared by the POSIX file system
// and its tests.
#ifndef KELINI_PLATFORM_POSIX_POSIX_IO_H_
#define KELINI_PLATFORM_POSIX_POSIX_IO_H_

#include <sys/types.h>

#include <cstddef>

namespace platform::posix {

// The Windows code for an errno value:
//   ENOENT 2; ENOTDIR 3; EMFILE, ENFILE 4; EACCES, EPERM, EISDIR, EROFS 5;
//   EBADF 6; ENOMEM 8; EXDEV 17; EAGAIN (a lock held by another program),
//   ETXTBSY 32; EEXIST 80; EINVAL 87; ENOSPC, EDQUOT 112; EBUSY 170;
//   ENAMETOOLONG 206; ELOOP 1921; EIO 1117.
// Every other errno value e becomes 0x20000000 + e: Windows keeps codes with
// bit 29 set for applications, so they never collide with a system code.
int ErrorCodeFromErrno(int error_number);

// Raises EInOutError with the code for `error_number`.
[[noreturn]] void RaiseErrno(int error_number);

using WriteFunction = ssize_t (*)(int fd, const void* data, size_t n);

// Writes all n bytes to fd at its current offset, going on after short
// writes and interrupted calls. Raises the I/O error of the first failed call.
// `write_fn` stands in for write(2) in tests.
void WriteAll(int fd, const char* data, size_t n, WriteFunction write_fn = nullptr);

}  // namespace platform::posix

#endif  // KELINI_PLATFORM_POSIX_POSIX_IO_H_

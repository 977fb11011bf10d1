// SPDX-License-Identifier: MIT
#include "platform/posix/posix_io.h"

#include <unistd.h>

#include <cerrno>

#include "platform/exception.h"

namespace platform::posix {

int ErrorCodeFromErrno(int error_number) {
  struct Entry {
    int error_number;
    int code;
  };
  static constexpr Entry kCodes[] = {
      {ENOENT, kFileNotFound},
      {ENOTDIR, kPathNotFound},
      {EMFILE, kTooManyOpenFiles},
      {ENFILE, kTooManyOpenFiles},
      {EACCES, kAccessDenied},
      {EPERM, kAccessDenied},
      {EISDIR, kAccessDenied},
      {EROFS, kAccessDenied},
      {ENXIO, kAccessDenied},  // a device or socket, not a file
      {ENODEV, kAccessDenied},
      {EBADF, kInvalidHandle},
      {ENOMEM, kNotEnoughMemory},
      {EXDEV, kNotSameDevice},
      {EAGAIN, kSharingViolation},  // a lock held by another program
      {ETXTBSY, kSharingViolation},
      {EEXIST, kFileExists},
      {EINVAL, kInvalidParameter},
      {ENOSPC, kDiskFull},
      {EDQUOT, kDiskFull},
      {EBUSY, kBusy},
      {ENAMETOOLONG, kFilenameTooLong},
      {EIO, kIoDevice},
      {ELOOP, kCannotResolveFilename},
  };
  for (const Entry& entry : kCodes) {
    if (entry.error_number == error_number) return entry.code;
  }
  return kErrnoCodeBase + error_number;
}

void RaiseErrno(int error_number) { throw EInOutError(ErrorCodeFromErrno(error_number)); }

namespace {

// Calls `write_some(data, n)` until all n bytes are written, going on after
// short writes and interrupted calls.
template <typename WriteSome>
void WriteEach(const char* data, size_t n, WriteSome write_some) {
  while (n > 0) {
    ssize_t written = write_some(data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(errno);
    }
    if (written == 0) RaiseErrno(EIO);  // no progress and no reason: never loop forever
    data += written;
    n -= static_cast<size_t>(written);
  }
}

}  // namespace

void WriteAll(int fd, const char* data, size_t n, WriteFunction write_fn) {
  if (write_fn == nullptr) write_fn = ::write;
  WriteEach(data, n, [&](const char* some, size_t k) { return write_fn(fd, some, k); });
}

void WriteAllAt(int fd, const char* data, size_t n, off_t offset) {
  WriteEach(data, n, [&](const char* some, size_t k) {
    ssize_t written = ::pwrite(fd, some, k, offset);
    if (written > 0) offset += written;
    return written;
  });
}

}  // namespace platform::posix

// SPDX-License-Identifier: MIT
#include "platform/posix/posix_io.h"

#include <unistd.h>

#include <cerrno>

#include "platform/exception.h"

namespace platform::posix {

int ErrorCodeFromErrno(int error_number) {
  switch (error_number) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return kAccessDenied;
    case EBADF:
      return 6;  // ERROR_INVALID_HANDLE
    case ENOMEM:
      return 8;  // ERROR_NOT_ENOUGH_MEMORY
    case EXDEV:
      return 17;  // ERROR_NOT_SAME_DEVICE
    case EAGAIN:
    case ETXTBSY:
      return kSharingViolation;
    case EEXIST:
      return 80;  // ERROR_FILE_EXISTS
    case EINVAL:
      return 87;  // ERROR_INVALID_PARAMETER
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EBUSY:
      return 170;  // ERROR_BUSY
    case ENAMETOOLONG:
      return 206;  // ERROR_FILENAME_EXCED_RANGE
    case EIO:
      return 1117;  // ERROR_IO_DEVICE
    case ELOOP:
      return 1921;  // ERROR_CANT_RESOLVE_FILENAME
    default:
      return 0x20000000 + error_number;
  }
}

void RaiseErrno(int error_number) { throw EInOutError(ErrorCodeFromErrno(error_number)); }

void WriteAll(int fd, const char* data, size_t n, WriteFunction write_fn) {
  if (write_fn == nullptr) write_fn = ::write;
  while (n > 0) {
    ssize_t written = write_fn(fd, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(errno);
    }
    if (written == 0) RaiseErrno(EIO);  // no progress and no reason: never loop forever
    data += written;
    n -= static_cast<size_t>(written);
  }
}

}  // namespace platform::posix

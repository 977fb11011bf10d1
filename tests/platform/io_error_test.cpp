// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "gtest/gtest.h"
#include "platform/exception.h"
#include "platform/posix/posix_io.h"
#include "tests/testutil/temp_folder.h"

namespace {

using platform::EInOutError;
using platform::kAccessDenied;
using platform::kCannotResolveFilename;
using platform::kDiskFull;
using platform::kErrnoCodeBase;
using platform::kFilenameTooLong;
using platform::kFileNotFound;
using platform::kIoDevice;
using platform::kPathNotFound;
using platform::kSharingViolation;
using platform::kTooManyOpenFiles;

TEST(IoErrorTest, CodesGiveTheirMessages) {
  struct Case {
    int code;
    const char* message;
  };
  // The first codes have a text of their own; the rest fall back to "I/O error " and the number,
  // zero and negative ones included. 112 takes the fallback although 101 reads "Disk full".
  for (const Case& c :
       {Case{kFileNotFound, "File not found"}, Case{kPathNotFound, "Invalid filename"},
        Case{kTooManyOpenFiles, "Too many open files"}, Case{kAccessDenied, "File access denied"},
        Case{100, "Read beyond end of file"}, Case{101, "Disk full"},
        Case{106, "Invalid numeric input"}, Case{kSharingViolation, "I/O error 32"},
        Case{kDiskFull, "I/O error 112"}, Case{0, "I/O error 0"}, Case{-7, "I/O error -7"}}) {
    EInOutError error(c.code);
    EXPECT_EQ(error.Message(), c.message) << c.code;
    EXPECT_EQ(error.ErrorCode(), c.code);
  }
}

// Caught by reference to the base class, the error must still give the message of its code.
TEST(IoErrorTest, IsThePlatformsGeneralError) {
  try {
    throw EInOutError(kAccessDenied);
  } catch (const platform::Exception& error) {
    EXPECT_EQ(error.Message(), "File access denied");
  }
}

TEST(IoErrorTest, ErrnoBecomesWindowsCode) {
  struct Case {
    int error_number;
    int code;
  };
  // Several errno values may share one code, as EMFILE and ENFILE do. ENOTSUP has no code of its
  // own here, so its number is added to kErrnoCodeBase, which keeps it readable from the result.
  for (const Case& c :
       {Case{ENOENT, kFileNotFound}, Case{ENOTDIR, kPathNotFound}, Case{EMFILE, kTooManyOpenFiles},
        Case{ENFILE, kTooManyOpenFiles}, Case{EACCES, kAccessDenied}, Case{EPERM, kAccessDenied},
        Case{EISDIR, kAccessDenied}, Case{EROFS, kAccessDenied}, Case{ENXIO, kAccessDenied},
        Case{EAGAIN, kSharingViolation}, Case{ENOSPC, kDiskFull}, Case{EDQUOT, kDiskFull},
        Case{EIO, kIoDevice}, Case{ENAMETOOLONG, kFilenameTooLong},
        Case{ELOOP, kCannotResolveFilename}, Case{ENOTSUP, kErrnoCodeBase + ENOTSUP}}) {
    EXPECT_EQ(platform::posix::ErrorCodeFromErrno(c.error_number), c.code) << c.error_number;
  }
}

// A write(2) that takes at most 5 bytes a call and is interrupted every
// other call, as a slow device or a signal may make it.
ssize_t StingyWrite(int fd, const void* data, size_t n) {
  // Kept between calls: odd calls write, even ones fail before any byte is taken, so the caller
  // must repeat the same piece.
  static int calls = 0;
  if (++calls % 2 == 0) {
    errno = EINTR;
    return -1;
  }
  return ::write(fd, data, std::min<size_t>(n, 5));
}

// Touches no descriptor, so a test may pass any number.
ssize_t FullDiskWrite(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

TEST(WriteAllTest, ShortAndInterruptedWritesLoseNothing) {
  mountlist_test::TempFolder folder;
  int fd = ::open("out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::string bytes(128, '\0');
  // Since 7 and 256 share no factor, the 128 bytes all differ (i = 37 gives 259, stored as 3), and
  // a lost, repeated or misplaced piece shows.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  // 128 bytes take 26 writes, 25 of five bytes and one of three, with an interruption between each
  // two.
  platform::posix::WriteAll(fd, bytes.data(), bytes.size(), StingyWrite);
  ::close(fd);
  EXPECT_EQ(mountlist_test::ReadBytes("out"), bytes);
}

TEST(WriteAllTest, FailedWriteRaisesItsCode) {
  try {
    platform::posix::WriteAll(1, "x", 1, FullDiskWrite);
    // Reached only when WriteAll returns as if the byte had been written.
    FAIL() << "no error raised";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode(), kDiskFull);
  }
}

}  // namespace

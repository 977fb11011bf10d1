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

TEST(IoErrorTest, CodesGiveTheirMessages) {
  struct Case {
    int code;
    const char* message;
  };
  for (const Case& c :
       {Case{2, "File not found"}, Case{3, "Invalid filename"}, Case{4, "Too many open files"},
        Case{5, "File access denied"}, Case{100, "Read beyond end of file"}, Case{101, "Disk full"},
        Case{106, "Invalid numeric input"}, Case{32, "I/O error 32"}, Case{112, "I/O error 112"},
        Case{0, "I/O error 0"}, Case{-7, "I/O error -7"}}) {
    EInOutError error(c.code);
    EXPECT_EQ(error.Message(), c.message) << c.code;
    EXPECT_EQ(error.ErrorCode(), c.code);
  }
}

TEST(IoErrorTest, IsThePlatformsGeneralError) {
  try {
    throw EInOutError(5);
  } catch (const platform::Exception& error) {
    EXPECT_EQ(error.Message(), "File access denied");
  }
}

TEST(IoErrorTest, ErrnoBecomesWindowsCode) {
  struct Case {
    int error_number;
    int code;
  };
  for (const Case& c :
       {Case{ENOENT, 2}, Case{ENOTDIR, 3}, Case{EMFILE, 4}, Case{ENFILE, 4}, Case{EACCES, 5},
        Case{EPERM, 5}, Case{EISDIR, 5}, Case{EROFS, 5}, Case{EAGAIN, 32}, Case{ENOSPC, 112},
        Case{EDQUOT, 112}, Case{EIO, 1117}, Case{ENAMETOOLONG, 206}, Case{ELOOP, 1921},
        Case{ENOTSUP, 0x20000000 + ENOTSUP}}) {
    EXPECT_EQ(platform::posix::ErrorCodeFromErrno(c.error_number), c.code) << c.error_number;
  }
}

// A write(2) that takes at most 5 bytes a call and is interrupted every
// other call, as a slow device or a signal may make it.
ssize_t StingyWrite(int fd, const void* data, size_t n) {
  static int calls = 0;
  if (++calls % 2 == 0) {
    errno = EINTR;
    return -1;
  }
  return ::write(fd, data, std::min<size_t>(n, 5));
}

ssize_t FullDiskWrite(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

TEST(WriteAllTest, ShortAndInterruptedWritesLoseNothing) {
  mountlist_test::TempFolder folder;
  int fd = ::open("out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::string bytes(128, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  platform::posix::WriteAll(fd, bytes.data(), bytes.size(), StingyWrite);
  ::close(fd);
  EXPECT_EQ(mountlist_test::ReadBytes("out"), bytes);
}

TEST(WriteAllTest, FailedWriteRaisesItsCode) {
  try {
    platform::posix::WriteAll(1, "x", 1, FullDiskWrite);
    FAIL() << "no error raised";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode(), 112);
  }
}

}  // namespace

// SPDX-License-Identifier: MIT
// The file system on Linux: reading, and the rooms it hands the rest to (the
// save: replacing_file_linux.cpp; the listing: posix/find_files_posix.cpp;
// opening with the link policy: open_file_linux.cpp).
//
// Opening modes: a reader holds a shared and a writer an exclusive open file
// description lock on the whole file, so two copies of the program conflict
// (32) as they do on Windows. A file without any write permission bit is
// read-only: the writer refuses it (5) even for root.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/find_files.h"
#include "platform/linux/open_file_linux.h"
#include "platform/linux/replacing_file_linux.h"
#include "platform/posix/posix_io.h"

namespace platform {
namespace {

using posix::Descriptor;
using posix::LockWholeFile;
using posix::OpenRegularFile;
using posix::RaiseErrno;
using posix::ResolveCaseVariant;

// Reads no more than the `size` bytes the file had when opened. Past them,
// one more read (that does not wait) must find the end: anything else tells a
// file whose size is not its content, such as /proc/self/pagemap, which says
// 0 and yields without end, or /proc/kmsg, which waits for ever, and the file
// is refused (5).
class PosixReadableFile : public ReadableFile {
 public:
  PosixReadableFile(Descriptor fd, uint64_t size) : fd_(std::move(fd)), left_(size) {}

  size_t Read(char* buf, size_t n) override {
    if (!fd_.valid()) RaiseErrno(EBADF);
    if (left_ == 0) {
      char more[8];  // the unit some system files insist on (EINVAL otherwise)
      const ssize_t got = ReadSome(more, sizeof more);
      if (got == 0) return 0;
      if (got < 0 && errno != EAGAIN && errno != EINVAL) RaiseErrno(errno);
      RaiseErrno(EACCES);
    }
    const ssize_t got = ReadSome(buf, static_cast<size_t>(std::min<uint64_t>(n, left_)));
    if (got < 0) RaiseErrno(errno);
    left_ -= static_cast<uint64_t>(got);
    return static_cast<size_t>(got);
  }

  void Close() override { fd_.Reset(); }

 private:
  ssize_t ReadSome(char* buf, size_t n) {
    ssize_t got;
    do {
      got = ::read(fd_.get(), buf, n);
    } while (got < 0 && errno == EINTR);
    return got;
  }

  Descriptor fd_;
  uint64_t left_;
};

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& name) override {
    // Left non-blocking: a regular file never waits; one that only poses as
    // it must not either.
    struct stat st;
    Descriptor fd = OpenRegularFile(ResolveCaseVariant(name), O_RDONLY | O_NONBLOCK,
                                    /*may_be_missing=*/false, &st);
    if (static_cast<uint64_t>(st.st_size) > kReadableFileSizeLimit) {
      throw EInOutError(kFileTooLarge);
    }
    LockWholeFile(fd.get(), F_RDLCK);
    return std::make_unique<PosixReadableFile>(std::move(fd), static_cast<uint64_t>(st.st_size));
  }

  std::unique_ptr<WritableFile> OpenForReplacing(const std::string& name,
                                                 const DataEnding& ending) override {
    return posix::OpenReplacement(name, ending, CurrentDirectory());
  }

  std::string CurrentDirectory() override {
    std::string dir(256, '\0');
    while (::getcwd(dir.data(), dir.size()) == nullptr) {
      if (errno != ERANGE) RaiseErrno(errno);
      dir.resize(dir.size() * 2);
    }
    dir.resize(std::strlen(dir.c_str()));
    return dir;
  }

  void SetCurrentDirectory(const std::string& dir) override {
    if (::chdir(dir.c_str()) != 0) RaiseErrno(errno);
  }

  NameList FindFiles(const std::string& mask) override { return FindFilesInCurrentDirectory(mask); }
};

}  // namespace

FileSystem& FileSystem::Default() {
  static PosixFileSystem file_system;
  return file_system;
}

}  // namespace platform

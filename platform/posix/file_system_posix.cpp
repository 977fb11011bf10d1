// SPDX-License-Identifier: MIT
// The file system on POSIX systems (Linux).
//
// Opening modes: a reader holds a shared and a writer an exclusive open file
// description lock on the whole file, so two copies of the program conflict
// (32) as they do on Windows. A file without any write permission bit is
// read-only: the writer refuses it (5) even for root.
//
// A replacement is written to a hidden temporary file beside the file (beside
// its target, for a symbolic link), flushed, and renamed over it at Commit.
// The new file gets the old one's permission bits, owner and group. Where
// the folder refuses new files, the file is a mount point of its own, or this
// user may not give a new file the old one's owner or group (a file of
// another user's in a folder open to both), the file is rewritten in place,
// which keeps all three and its hard links, and its old bytes are put back when a
// step fails or the replacement is abandoned.
#include <dirent.h>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/in_place_file.h"
#include "platform/names.h"
#include "platform/posix/posix_io.h"

namespace platform {
namespace {

using posix::RaiseErrno;
using posix::WriteAll;
using posix::WriteAllAt;

// Owns a file descriptor.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  ~Descriptor() { Reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Closes and reports the close's own failure (delayed write errors).
  void CloseChecked() {
    int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) RaiseErrno(errno);
  }

 private:
  int fd_ = -1;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The name under which `name` exists: itself, or, when nothing of that name
// exists, the one entry of the current directory spelled the same in other
// letter case (KEL.INI for kel.ini). Names with a folder part are left alone.
std::string ResolveCaseVariant(const std::string& name) {
  struct stat st;
  if (::lstat(name.c_str(), &st) == 0 || errno != ENOENT) return name;
  if (name.find('/') != std::string::npos) return name;
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return name;
  std::string found;
  int matches = 0;
  while (dirent* entry = ::readdir(dir)) {
    if (EqualIgnoringAsciiCase(entry->d_name, name)) {
      found = entry->d_name;
      ++matches;
    }
  }
  ::closedir(dir);
  return matches == 1 ? found : name;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that `path` finally names once symbolic links are followed; it
// need not exist (a dangling link names its missing target).
std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) RaiseErrno(errno);
    target.resize(static_cast<size_t>(length));
    if (target.empty() || target[0] != '/') {
      std::string dir = DirectoryOf(path);
      target = (path.find('/') == std::string::npos ? "" : dir + "/") + target;
    }
    path = std::move(target);
  }
  RaiseErrno(ELOOP);
}

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (real == nullptr) RaiseErrno(errno);
  return real.get();
}

// A link may lead the save to a file in the folder that holds the link or
// below it, never out of it (a game folder is outside input): raises 5 when
// `target`, which the link `path` leads to, lies elsewhere. Raises the error
// of a folder on the way that does not exist.
void RefuseTargetOutsideFolder(const std::string& path, const std::string& target) {
  const std::string folder = RealPath(DirectoryOf(path));
  const std::string target_folder = RealPath(DirectoryOf(target));
  const bool inside =
      target_folder == folder ||
      (target_folder.starts_with(folder) && (folder == "/" || target_folder[folder.size()] == '/'));
  if (!inside) RaiseErrno(EACCES);
}

enum class Lock { kTaken, kHeldElsewhere, kUnsupported };

// Takes an open file description lock on the whole file: F_RDLCK shared,
// F_WRLCK exclusive. It lasts while the file is open, and ends with the
// process however that ends.
Lock TryLockWholeFile(int fd, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return Lock::kTaken;
  return errno == EAGAIN || errno == EACCES ? Lock::kHeldElsewhere : Lock::kUnsupported;
}

// As TryLockWholeFile; raises 32 when another open of the file holds a
// conflicting lock. File systems without locking are used unlocked.
void LockWholeFile(int fd, short type) {
  if (TryLockWholeFile(fd, type) == Lock::kHeldElsewhere) throw EInOutError(kSharingViolation);
}

// Opens the regular file `path` (following links) with `flags`. Anything else
// of that name, a FIFO, a device or a socket, is refused (5) before it is
// opened, so that nothing can block or be read without end, and so is a
// folder. Where nothing of that name exists: invalid when `may_be_missing`,
// otherwise raises 2.
Descriptor OpenRegularFile(const std::string& path, int flags, bool may_be_missing = false) {
  auto refuse_other_than_regular = [](const struct stat& st) {
    if (!S_ISREG(st.st_mode)) RaiseErrno(S_ISDIR(st.st_mode) ? EISDIR : EACCES);
  };
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) refuse_other_than_regular(st);
  // Non-blocking in case a FIFO took the name since.
  Descriptor fd(OpenRetrying(path.c_str(), flags | O_NONBLOCK));
  if (!fd.valid()) {
    if (errno == ENOENT && may_be_missing) return fd;
    RaiseErrno(errno);
  }
  if (::fstat(fd.get(), &st) != 0) RaiseErrno(errno);
  refuse_other_than_regular(st);
  int file_flags = ::fcntl(fd.get(), F_GETFL);
  if (file_flags >= 0) ::fcntl(fd.get(), F_SETFL, file_flags & ~O_NONBLOCK);
  return fd;
}

void Fsync(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) RaiseErrno(errno);
  }
}

// Flushes a folder's entries; folders that cannot be flushed are left as they are.
void FsyncDirectory(const std::string& dir) {
  Descriptor fd(OpenRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY));
  if (!fd.valid()) return;
  if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS && errno != EBADF) {
    RaiseErrno(errno);
  }
}

std::string PrefixOf(const std::string& target) {
  return target.find('/') == std::string::npos ? "" : DirectoryOf(target) + "/";
}

std::string TemporaryNameFor(const std::string& target) {
  // Drawn afresh each time: a process and its forks never share a sequence.
  uint64_t bits = (uint64_t{std::random_device{}()} << 32) | std::random_device{}();
  return PrefixOf(target) + TemporaryName(BaseNameOf(target), bits);
}

// Removes the temporary files that saves of `target` killed before their end
// left behind: those of its naming that no save holds locked. Where the
// folder cannot be read, files cannot be locked, or a file cannot be opened or
// removed, it is left as it is.
void RemoveLeftoverTemporaries(const std::string& target) {
  const std::string base = BaseNameOf(target);
  DIR* dir = ::opendir(DirectoryOf(target).c_str());
  if (dir == nullptr) return;
  std::vector<std::string> leftovers;
  while (dirent* entry = ::readdir(dir)) {
    if (IsTemporaryName(entry->d_name, base)) leftovers.push_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& leftover : leftovers) {
    const std::string path = PrefixOf(target) + leftover;
    Descriptor fd(OpenRetrying(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (TryLockWholeFile(fd.get(), F_WRLCK) == Lock::kTaken) ::unlink(path.c_str());
  }
}

// Creates a new temporary file for `target`, locked for as long as it is
// open, so that other saves leave it alone. Invalid, with errno set, when the
// folder refuses it.
Descriptor CreateTemporaryFor(const std::string& target, mode_t mode, std::string* temp_path) {
  for (int attempt = 0;; ++attempt) {
    *temp_path = TemporaryNameFor(target);
    Descriptor temp(OpenRetrying(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL, mode));
    if (!temp.valid()) {
      if (errno == EEXIST && attempt < 100) continue;
      return temp;
    }
    // Another save that found it unlocked in the moment before the lock
    // takes or removes it: try another name.
    const Lock lock = TryLockWholeFile(temp.get(), F_WRLCK);
    struct stat ours, named;
    if (lock != Lock::kHeldElsewhere && ::fstat(temp.get(), &ours) == 0 &&
        ::stat(temp_path->c_str(), &named) == 0 && ours.st_ino == named.st_ino &&
        ours.st_dev == named.st_dev) {
      return temp;
    }
    if (attempt >= 100) RaiseErrno(EEXIST);
  }
}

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

std::string ReadWholeFile(const std::string& path) {
  Descriptor fd = OpenRegularFile(path, O_RDONLY);
  std::string bytes;
  char block[4096];
  for (;;) {
    ssize_t got = ::read(fd.get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RaiseErrno(errno);
    if (got == 0) return bytes;
    bytes.append(block, static_cast<size_t>(got));
  }
}

// The in-place steps on an open file.
class PosixInPlaceSteps : public InPlaceSteps {
 public:
  explicit PosixInPlaceSteps(Descriptor fd) : fd_(std::move(fd)) {}
  void WriteAt(const char* data, size_t n, uint64_t offset) override {
    WriteAllAt(fd_.get(), data, n, static_cast<off_t>(offset));
  }
  void Sync() override { Fsync(fd_.get()); }
  void Truncate(uint64_t size) override {
    if (::ftruncate(fd_.get(), static_cast<off_t>(size)) != 0) RaiseErrno(errno);
  }
  // ext4 and XFS collapse a range of whole blocks; tmpfs, btrfs and others
  // cannot. Asked with a length no file system takes: one that can collapse
  // refuses the length (EINVAL), one that cannot the operation.
  uint64_t DropUnit() override {
    struct stat st;
    if (::fstat(fd_.get(), &st) != 0 || st.st_blksize <= 1) return 0;
    const bool can = ::fallocate(fd_.get(), FALLOC_FL_COLLAPSE_RANGE, 0, 1) != 0 && errno == EINVAL;
    return can ? static_cast<uint64_t>(st.st_blksize) : 0;
  }
  bool DropFront(uint64_t n) override {
    if (::fallocate(fd_.get(), FALLOC_FL_COLLAPSE_RANGE, 0, static_cast<off_t>(n)) == 0) {
      return true;
    }
    if (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS) return false;
    RaiseErrno(errno);
  }

 private:
  Descriptor fd_;
};

// Rewrites the open file `fd` (the file `target`) in place.
std::unique_ptr<WritableFile> RewriteInPlace(Descriptor fd, const std::string& target) {
  std::string old_bytes = ReadWholeFile(target);
  return std::make_unique<InPlaceFile>(std::make_unique<PosixInPlaceSteps>(std::move(fd)),
                                       std::move(old_bytes),
                                       static_cast<size_t>(::sysconf(_SC_PAGESIZE)));
}

// A new content written beside the file and renamed over it at Commit.
class RenamingFile : public WritableFile {
 public:
  RenamingFile(Descriptor locked_old, Descriptor temp, std::string temp_path, std::string target)
      : locked_old_(std::move(locked_old)),
        temp_(std::move(temp)),
        temp_path_(std::move(temp_path)),
        target_(std::move(target)) {}

  ~RenamingFile() override {
    if (!committed_) ::unlink(temp_path_.c_str());
  }

  void Write(const char* data, size_t n) override {
    if (committed_ || !temp_.valid()) RaiseErrno(EBADF);
    WriteAll(temp_.get(), data, n);
  }

  void Commit() override {
    if (committed_ || !temp_.valid()) RaiseErrno(EBADF);
    Fsync(temp_.get());
    temp_.CloseChecked();
    if (::rename(temp_path_.c_str(), target_.c_str()) != 0) {
      // A file mounted over its name (a container's bind-mounted file)
      // cannot be renamed over: copy the new content into it instead.
      int error = errno;
      if ((error != EBUSY && error != EXDEV) || !locked_old_.valid()) RaiseErrno(error);
      CopyIntoOldFile();
      return;
    }
    committed_ = true;
    locked_old_.Reset();
    FsyncDirectory(DirectoryOf(target_));
  }

 private:
  void CopyIntoOldFile() {
    std::string bytes = ReadWholeFile(temp_path_);
    std::unique_ptr<WritableFile> in_place = RewriteInPlace(std::move(locked_old_), target_);
    in_place->Write(bytes.data(), bytes.size());
    in_place->Commit();
    ::unlink(temp_path_.c_str());
    committed_ = true;
  }

  Descriptor locked_old_;  // holds the exclusive lock until the new content is in place
  Descriptor temp_;
  std::string temp_path_;
  std::string target_;
  bool committed_ = false;
};

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& name) override {
    Descriptor fd = OpenRegularFile(ResolveCaseVariant(name), O_RDONLY);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) RaiseErrno(errno);
    if (static_cast<uint64_t>(st.st_size) > kReadableFileSizeLimit) {
      throw EInOutError(kFileTooLarge);
    }
    // A regular file never waits; one that only poses as it must not either.
    const int file_flags = ::fcntl(fd.get(), F_GETFL);
    if (file_flags >= 0) ::fcntl(fd.get(), F_SETFL, file_flags | O_NONBLOCK);
    LockWholeFile(fd.get(), F_RDLCK);
    return std::make_unique<PosixReadableFile>(std::move(fd), static_cast<uint64_t>(st.st_size));
  }

  std::unique_ptr<WritableFile> OpenForReplacing(const std::string& name) override {
    const std::string path = ResolveCaseVariant(name);
    const std::string target = FollowLinks(path);
    if (target != path) RefuseTargetOutsideFolder(path, target);
    Descriptor old = OpenRegularFile(target, O_WRONLY, /*may_be_missing=*/true);
    struct stat old_stat = {};
    if (old.valid()) {
      if (::fstat(old.get(), &old_stat) != 0) RaiseErrno(errno);
      // No write bit at all is the read-only attribute, for root as well.
      if ((old_stat.st_mode & 0222) == 0) RaiseErrno(EACCES);
      LockWholeFile(old.get(), F_WRLCK);
    }

    RemoveLeftoverTemporaries(target);
    std::string temp_path;
    Descriptor temp = CreateTemporaryFor(target, old.valid() ? 0600 : 0666, &temp_path);
    if (!temp.valid()) {
      const int error = errno;
      if (old.valid() && (error == EACCES || error == EPERM || error == EROFS)) {
        return RewriteInPlace(std::move(old), target);
      }
      RaiseErrno(error);
    }
    bool kept = true;
    try {
      if (old.valid()) kept = CopyOwnerAndMode(temp.get(), old_stat);
    } catch (const EInOutError&) {
      ::unlink(temp_path.c_str());
      throw;
    }
    if (kept) {
      return std::make_unique<RenamingFile>(std::move(old), std::move(temp), std::move(temp_path),
                                            target);
    }
    // A new file would change the owner or group: write over the old one.
    ::unlink(temp_path.c_str());
    return RewriteInPlace(std::move(old), target);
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

  NameList FindFiles(const std::string& mask) override {
    DIR* dir = ::opendir(".");
    if (dir == nullptr) RaiseErrno(errno);
    NameList names;
    for (;;) {
      errno = 0;
      dirent* entry = ::readdir(dir);
      if (entry == nullptr) break;
      std::string_view name = entry->d_name;
      if (name.empty() || name[0] == '.' || !MaskMatches(mask, name)) continue;
      if (!FitsOnALine(name) || !IsRegularFile(*entry)) continue;
      try {
        names.push_back(name);
      } catch (...) {
        ::closedir(dir);
        throw;
      }
    }
    int error = errno;
    ::closedir(dir);
    if (error != 0) RaiseErrno(error);
    return names;
  }

 private:
  // A name that holds CR or the end-of-data mark cannot be one line of a text
  // file (nor of the mount file), so it is not offered. Windows names cannot
  // hold these bytes.
  static bool FitsOnALine(std::string_view name) {
    // Two searches of the name, each one memchr, rather than one search of
    // the pair for each of its bytes.
    return name.find('\r') == std::string_view::npos &&
           name.find(kEndOfDataMark) == std::string_view::npos;
  }

  // The entry's own type where the file system gives it; stat only for a
  // symbolic link (a link to a regular file counts, a dangling one not) or an
  // unknown type.
  static bool IsRegularFile(const dirent& entry) {
    if (entry.d_type == DT_REG) return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat st;
    return ::stat(entry.d_name, &st) == 0 && S_ISREG(st.st_mode);
  }

  // Gives the new file `fd` the old file's owner, group and permission bits.
  // False, changing nothing, when this user may not give it the owner or the
  // group (only root gives a file away, and a user gives it only a group of
  // their own).
  static bool CopyOwnerAndMode(int fd, const struct stat& old) {
    struct stat now;
    if (::fstat(fd, &now) != 0) RaiseErrno(errno);
    const uid_t uid = old.st_uid == now.st_uid ? static_cast<uid_t>(-1) : old.st_uid;
    const gid_t gid = old.st_gid == now.st_gid ? static_cast<gid_t>(-1) : old.st_gid;
    if ((uid != static_cast<uid_t>(-1) || gid != static_cast<gid_t>(-1)) &&
        ::fchown(fd, uid, gid) != 0) {
      if (errno == EPERM || errno == EINVAL) return false;
      RaiseErrno(errno);
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) RaiseErrno(errno);
    return true;
  }
};

}  // namespace

FileSystem& FileSystem::Default() {
  static PosixFileSystem file_system;
  return file_system;
}

}  // namespace platform

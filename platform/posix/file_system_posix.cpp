// SPDX-License-Identifier: MIT
// The file system on POSIX systems (Linux).
//
// Opening modes: a reader holds a shared and a writer an exclusive open file
// description lock on the whole file, so two copies of the program conflict
// (32) as they do on Windows. A file without any write permission bit is
// read-only: the writer refuses it (5) even for root.
//
// A replacement is written to a hidden temporary file beside the file (beside
// its target, for a symbolic link, which must lie in the game folder or below
// it), flushed, and renamed over it at Commit; the temporary file stays open
// and locked until the rename is done. The new file gets the old one's
// permission bits, owner and group. Where the folder refuses new files or
// renames (an append-only one), the file is a mount point of its own or has
// other names (hard links), or this user may not give a new file the old
// one's owner or group (a file of another user's in a folder open to both),
// or its extended attributes (ACLs among them) where they cannot be copied,
// the file is rewritten in place, which keeps all of these, and its old bytes
// are put back when a step fails or the replacement is abandoned.
#include <dirent.h>
#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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
#include "platform/file_name_rules.h"
#include "platform/posix/posix_io.h"
#include "platform/renaming_file.h"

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

// The path's parts between slashes, empty ones and "." left out.
std::vector<std::string> PartsOf(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = std::min(path.find('/', start), path.size());
    std::string part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = slash + 1;
  }
  return parts;
}

std::string ReadLinkAt(int dir, const std::string& name) {
  std::string target(PATH_MAX, '\0');
  ssize_t length = ::readlinkat(dir, name.c_str(), target.data(), target.size());
  if (length < 0) RaiseErrno(errno);
  target.resize(static_cast<size_t>(length));
  return target;
}

int OpenAtRetrying(int dir, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(dir, name, flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A folder, held open, and a name in it.
struct Place {
  Descriptor folder;
  std::string name;
};

// Follows `path` (relative to the current directory, the game folder) and
// every symbolic link on the way to the folder that holds the file it finally
// names, and that file's name there. Each step opens the next folder from the
// one before without following links (a link is read and its parts taken in
// its place), so a folder renamed or replaced by a link meanwhile cannot lead
// the save anywhere else. Never leaves the game folder: a link that leads out
// of it, by ".." or by a full path elsewhere, is refused (5), whether or not
// its target exists. Raises 2 for a folder on the way that does not exist.
Place FindBeneathCurrentDirectory(const std::string& path, const std::string& current_directory) {
  std::vector<Descriptor> folders;  // the game folder, then each folder below it on the way
  folders.emplace_back(OpenAtRetrying(AT_FDCWD, ".", O_PATH | O_DIRECTORY));
  if (!folders.back().valid()) RaiseErrno(errno);
  std::vector<std::string> rest = PartsOf(path);  // the parts still to go, last first
  std::reverse(rest.begin(), rest.end());
  for (int links = 0; !rest.empty();) {
    std::string part = std::move(rest.back());
    rest.pop_back();
    if (part == "..") {
      if (folders.size() == 1) RaiseErrno(EACCES);
      folders.pop_back();
      continue;
    }
    const int here = folders.back().get();
    struct stat st;
    const bool exists = ::fstatat(here, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && (errno != ENOENT || !rest.empty())) RaiseErrno(errno);
    if (exists && S_ISLNK(st.st_mode)) {
      if (++links > 40) RaiseErrno(ELOOP);
      std::string target = ReadLinkAt(here, part);
      if (target.starts_with('/')) {
        // A full path is followed only where it leads into the game folder.
        const std::string inside = current_directory == "/" ? "/" : current_directory + "/";
        if (!target.starts_with(inside)) RaiseErrno(EACCES);
        folders.resize(1);
        target = target.substr(inside.size());
      }
      std::vector<std::string> parts = PartsOf(target);
      if (parts.empty()) RaiseErrno(EISDIR);
      rest.insert(rest.end(), parts.rbegin(), parts.rend());
      continue;
    }
    if (rest.empty()) return Place{std::move(folders.back()), std::move(part)};
    folders.emplace_back(OpenAtRetrying(here, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW));
    if (!folders.back().valid()) RaiseErrno(errno == ELOOP ? EACCES : errno);
  }
  RaiseErrno(EISDIR);  // the path names the game folder itself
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

// Opens the regular file `name` in the folder `dir` (AT_FDCWD: the current
// directory) with `flags`, following links unless they hold O_NOFOLLOW.
// Anything else of that name, a FIFO, a device or a socket, is refused (5)
// before it is opened, so that nothing can block or be read without end, and
// so is a folder. Where nothing of that name exists: invalid when
// `may_be_missing`, otherwise raises 2.
Descriptor OpenRegularAt(int dir, const std::string& name, int flags, bool may_be_missing = false) {
  auto refuse_other_than_regular = [](const struct stat& st) {
    if (!S_ISREG(st.st_mode)) RaiseErrno(S_ISDIR(st.st_mode) ? EISDIR : EACCES);
  };
  struct stat st;
  const int stat_flags = (flags & O_NOFOLLOW) ? AT_SYMLINK_NOFOLLOW : 0;
  if (::fstatat(dir, name.c_str(), &st, stat_flags) == 0) refuse_other_than_regular(st);
  // Non-blocking in case a FIFO took the name since.
  Descriptor fd(OpenAtRetrying(dir, name.c_str(), flags | O_NONBLOCK));
  if (!fd.valid()) {
    if (errno == ENOENT && may_be_missing) return fd;
    RaiseErrno(errno == ELOOP && (flags & O_NOFOLLOW) ? EACCES : errno);
  }
  if (::fstat(fd.get(), &st) != 0) RaiseErrno(errno);
  refuse_other_than_regular(st);
  int file_flags = ::fcntl(fd.get(), F_GETFL);
  if (file_flags >= 0) ::fcntl(fd.get(), F_SETFL, file_flags & ~O_NONBLOCK);
  return fd;
}

Descriptor OpenRegularFile(const std::string& path, int flags, bool may_be_missing = false) {
  return OpenRegularAt(AT_FDCWD, path, flags, may_be_missing);
}

void Fsync(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) RaiseErrno(errno);
  }
}

// The folder `folder` (a handle for finding names only) opened for reading its
// entries, flushing and asking its attributes; invalid where it cannot be.
Descriptor OpenFolderForReading(int folder) {
  return Descriptor(OpenAtRetrying(folder, ".", O_RDONLY | O_DIRECTORY));
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// Removes the temporary files that saves of `base` in `folder` killed before
// their end left behind: the regular files of its naming that no save holds
// locked. Nothing else is opened, and nothing for writing: a name is looked
// at without following links, then opened for reading, without blocking, and
// checked to be the same regular file. Where the folder cannot be read,
// files cannot be locked, or a file cannot be opened or removed, it is left
// as it is.
void RemoveLeftoverTemporaries(int folder, const std::string& base) {
  Descriptor listing = OpenFolderForReading(folder);
  if (!listing.valid()) return;
  DIR* dir = ::fdopendir(::dup(listing.get()));
  if (dir == nullptr) return;
  std::vector<std::string> leftovers;
  while (dirent* entry = ::readdir(dir)) {
    if (IsTemporaryName(entry->d_name, base)) leftovers.push_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& leftover : leftovers) {
    struct stat named, opened;
    if (::fstatat(folder, leftover.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode)) {
      continue;
    }
    Descriptor fd(OpenAtRetrying(folder, leftover.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW));
    if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        !SameFile(named, opened)) {
      continue;
    }
    // A save holds its own file locked for writing from its creation to its
    // rename, so a shared lock is refused while it is in progress.
    if (TryLockWholeFile(fd.get(), F_RDLCK) == Lock::kTaken &&
        ::fstatat(folder, leftover.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(named, opened)) {
      ::unlinkat(folder, leftover.c_str(), 0);
    }
  }
}

// Creates a new temporary file for `base` in `folder`, locked for as long as
// it is open, so that other saves leave it alone. Invalid, with errno set,
// when the folder refuses it.
Descriptor CreateTemporaryAt(int folder, const std::string& base, mode_t mode,
                             std::string* temp_name) {
  for (int attempt = 0;; ++attempt) {
    // Drawn afresh each time: a process and its forks never share a sequence.
    uint64_t bits = (uint64_t{std::random_device{}()} << 32) | std::random_device{}();
    *temp_name = TemporaryName(base, bits);
    Descriptor temp(
        OpenAtRetrying(folder, temp_name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode));
    if (!temp.valid()) {
      if (errno == EEXIST && attempt < 100) continue;
      return temp;
    }
    // Another save that found it unlocked in the moment before the lock
    // takes or removes it: try another name.
    const Lock lock = TryLockWholeFile(temp.get(), F_WRLCK);
    struct stat ours, named;
    if (lock != Lock::kHeldElsewhere && ::fstat(temp.get(), &ours) == 0 &&
        ::fstatat(folder, temp_name->c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(ours, named)) {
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

std::string ReadWholeFile(int dir, const std::string& name) {
  Descriptor fd = OpenRegularAt(dir, name, O_RDONLY | O_NOFOLLOW);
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

// Rewrites the open file `fd`, named `name` in `folder`, in place.
std::unique_ptr<WritableFile> RewriteInPlace(Descriptor fd, int folder, const std::string& name) {
  std::string old_bytes = ReadWholeFile(folder, name);
  return std::make_unique<InPlaceFile>(std::make_unique<PosixInPlaceSteps>(std::move(fd)),
                                       std::move(old_bytes),
                                       static_cast<size_t>(::sysconf(_SC_PAGESIZE)));
}

// The steps of a replacement by renaming in a folder held open.
class PosixRenamingSteps : public RenamingSteps {
 public:
  PosixRenamingSteps(Place place, Descriptor locked_old, Descriptor temp, std::string temp_name)
      : place_(std::move(place)),
        locked_old_(std::move(locked_old)),
        temp_(std::move(temp)),
        temp_name_(std::move(temp_name)) {}

  void WriteTemporary(const char* data, size_t n) override { WriteAll(temp_.get(), data, n); }
  void SyncTemporary() override { Fsync(temp_.get()); }
  // The temporary file stays open, and so locked, until the steps end.
  bool RenameOverFile() override {
    const int folder = place_.folder.get();
    if (::renameat(folder, temp_name_.c_str(), folder, place_.name.c_str()) == 0) return true;
    // A file mounted over its name (a container's bind-mounted file), or a
    // folder that takes new files but lets none be renamed or removed (an
    // append-only one) or lets only its owner replace this file (a sticky
    // one): the file itself can still be written.
    const int error = errno;
    const bool writable_in_place =
        error == EBUSY || error == EXDEV || error == EPERM || error == EACCES;
    if (!writable_in_place || !locked_old_.valid()) RaiseErrno(error);
    return false;
  }
  void SyncFolder() override {
    Descriptor folder = OpenFolderForReading(place_.folder.get());
    if (folder.valid()) Fsync(folder.get());
  }
  void RemoveTemporary() override { ::unlinkat(place_.folder.get(), temp_name_.c_str(), 0); }
  std::unique_ptr<WritableFile> OpenInPlace() override {
    return RewriteInPlace(std::move(locked_old_), place_.folder.get(), place_.name);
  }

 private:
  Place place_;
  Descriptor locked_old_;  // holds the exclusive lock until the new content is in place
  Descriptor temp_;
  std::string temp_name_;
};

// Whether the folder takes no renames or removals of its entries (marked
// append-only or immutable), where the file system keeps such marks.
bool FolderRefusesRenames(int folder) {
  Descriptor dir = OpenFolderForReading(folder);
  int flags = 0;
  return dir.valid() && ::ioctl(dir.get(), FS_IOC_GETFLAGS, &flags) == 0 &&
         (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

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
    Place place = FindBeneathCurrentDirectory(ResolveCaseVariant(name), CurrentDirectory());
    const int folder = place.folder.get();
    Descriptor old = OpenRegularAt(folder, place.name, O_WRONLY | O_NOFOLLOW,
                                   /*may_be_missing=*/true);
    struct stat old_stat = {};
    if (old.valid()) {
      if (::fstat(old.get(), &old_stat) != 0) RaiseErrno(errno);
      // No write bit at all is the read-only attribute, for root as well.
      if ((old_stat.st_mode & 0222) == 0) RaiseErrno(EACCES);
      LockWholeFile(old.get(), F_WRLCK);
      // A file of several names (a mod manager's hard link) is kept as the
      // one file all of them name; so is one in a folder that lets no new
      // file take its name.
      if (old_stat.st_nlink > 1 || FolderRefusesRenames(folder)) {
        return RewriteInPlace(std::move(old), folder, place.name);
      }
    }

    RemoveLeftoverTemporaries(folder, place.name);
    std::string temp_name;
    Descriptor temp = CreateTemporaryAt(folder, place.name, old.valid() ? 0600 : 0666, &temp_name);
    if (!temp.valid()) {
      const int error = errno;
      if (old.valid() && (error == EACCES || error == EPERM || error == EROFS)) {
        return RewriteInPlace(std::move(old), folder, place.name);
      }
      RaiseErrno(error);
    }
    bool kept = true;
    try {
      if (old.valid()) {
        kept =
            CopyOwnerAndMode(temp.get(), old_stat) && CopyExtendedAttributes(old.get(), temp.get());
      }
    } catch (const EInOutError&) {
      ::unlinkat(folder, temp_name.c_str(), 0);
      throw;
    }
    if (!kept) {
      // A new file would change the owner or group, or lose an extended
      // attribute: write over the old one.
      ::unlinkat(folder, temp_name.c_str(), 0);
      return RewriteInPlace(std::move(old), folder, place.name);
    }
    return std::make_unique<RenamingFile>(std::make_unique<PosixRenamingSteps>(
        std::move(place), std::move(old), std::move(temp), std::move(temp_name)));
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

  // Gives the new file `to` every extended attribute of the old file `from`
  // (its ACL among them). False where one cannot be read or given, or the
  // file system keeps none on new files: the old file is then written in
  // place, which keeps them all.
  static bool CopyExtendedAttributes(int from, int to) {
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0) return size == 0 || errno == ENOTSUP;
    std::string names(static_cast<size_t>(size), '\0');
    size = ::flistxattr(from, names.data(), names.size());
    if (size < 0) return false;
    names.resize(static_cast<size_t>(size));
    for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
      const char* name = names.c_str() + at;
      ssize_t length = ::fgetxattr(from, name, nullptr, 0);
      if (length < 0) return false;
      std::string value(static_cast<size_t>(length), '\0');
      length = ::fgetxattr(from, name, value.data(), value.size());
      if (length < 0 || ::fsetxattr(to, name, value.data(), static_cast<size_t>(length), 0) != 0) {
        return false;
      }
    }
    return true;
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

// SPDX-License-Identifier: MIT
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
#include "platform/posix/replacing_file_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/exception.h"
#include "platform/file_name_rules.h"
#include "platform/in_place_file.h"
#include "platform/posix/open_file_posix.h"
#include "platform/posix/posix_io.h"
#include "platform/renaming_file.h"

namespace platform::posix {
namespace {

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
  // The new bytes' space is taken at once where the file system can, so
  // that a full disk refuses the save here, before the new list goes in.
  void Grow(uint64_t size) override {
    int result;
    do {
      result = ::fallocate(fd_.get(), 0, 0, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    if (result == 0) return;
    if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) RaiseErrno(errno);
    Truncate(size);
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
  // ext4 collapses a range in one journal transaction.
  bool DropIsOneStepOnDisk() override {
    constexpr long kExt4Magic = 0xEF53;
    struct statfs fs;
    return ::fstatfs(fd_.get(), &fs) == 0 && static_cast<long>(fs.f_type) == kExt4Magic;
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

// Gives the new file `to` every extended attribute of the old file `from`
// (its ACL among them). False where one cannot be read or given, or the
// file system keeps none on new files: the old file is then written in
// place, which keeps them all.
bool CopyExtendedAttributes(int from, int to) {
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
bool CopyOwnerAndMode(int fd, const struct stat& old) {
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

}  // namespace

std::unique_ptr<WritableFile> OpenReplacement(const std::string& name,
                                              const std::string& current_directory) {
  Place place = FindBeneathCurrentDirectory(ResolveCaseVariant(name), current_directory);
  const int folder = place.folder.get();
  struct stat old_stat = {};
  Descriptor old = OpenRegularAt(folder, place.name, O_WRONLY | O_NOFOLLOW,
                                 /*may_be_missing=*/true, &old_stat);
  if (old.valid()) {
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

}  // namespace platform::posix

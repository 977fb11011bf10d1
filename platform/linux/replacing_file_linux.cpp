// SPDX-License-Identifier: MIT
// A replacement is written to a hidden temporary file beside the file (beside
// its target, for a symbolic link, which must lie in the game folder or below
// it), flushed, and renamed over it at Commit; the temporary file stays open
// and locked until the rename is done. The new file gets the old one's
// permission bits, owner and group, extended attributes (ACLs among them, and
// none the old one lacks) and, on NTFS, Windows' attributes. Where that
// cannot keep what the file is, the file is rewritten in place, which keeps
// all of these, and its old bytes are put back when a step fails or the
// replacement is abandoned. save_road_posix.h decides which road, from what
// each step finds; the name is checked to lead to the file the save holds
// before it is changed and, in place, after.
#include "platform/linux/replacing_file_linux.h"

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
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/exception.h"
#include "platform/file_name_rules.h"
#include "platform/in_place_file.h"
#include "platform/linux/open_file_linux.h"
#include "platform/posix/posix_io.h"
#include "platform/posix/save_road_posix.h"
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
    const bool named_ours =
        ::fstat(temp.get(), &ours) == 0 &&
        ::fstatat(folder, temp_name->c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(ours, named);
    if (lock != Lock::kHeldElsewhere && named_ours) return temp;
    // The file made is given up: removed at once where its name still leads to it.
    if (named_ours) ::unlinkat(folder, temp_name->c_str(), 0);
    if (attempt >= 100) RaiseErrno(EEXIST);
  }
}

// The bytes of the open file `fd`, read from its start through that
// descriptor (never by its name, which another program may have given to
// another file meanwhile). Raises kFileTooLarge past kReadableFileSizeLimit,
// kAccessDenied where the file was opened for writing only.
std::string ReadThroughDescriptor(int fd) {
  std::string bytes;
  char block[4096];
  for (;;) {
    const ssize_t got = ::pread(fd, block, sizeof block, static_cast<off_t>(bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RaiseErrno(errno == EBADF ? EACCES : errno);
    if (got == 0) return bytes;
    if (bytes.size() + static_cast<size_t>(got) > kReadableFileSizeLimit) {
      throw EInOutError(kFileTooLarge);
    }
    bytes.append(block, static_cast<size_t>(got));
  }
}

// Whether `name` in `folder` is, without following a link, the file `file`.
bool NameLeadsTo(int folder, const std::string& name, const struct stat& file) {
  struct stat named;
  return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, file);
}

// Raises kSharingViolation where another program has given the name to
// another file since the save opened it.
void RequireNameLeadsTo(int folder, const std::string& name, const struct stat& file) {
  if (!NameLeadsTo(folder, name, file)) throw EInOutError(kSharingViolation);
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

// The in-place road at a name: the file is written only while `name` leads
// to it, checked before the first write and after the last. A failed check
// raises kSharingViolation: before, with nothing written; after, with the
// file (no longer the mount file) holding the new content. A file the save
// created for this road is removed again when the save does not complete.
class InPlaceAtName : public WritableFile {
 public:
  InPlaceAtName(std::unique_ptr<WritableFile> file, Descriptor folder, std::string name,
                const struct stat& file_stat, bool created)
      : file_(std::move(file)),
        folder_(std::move(folder)),
        name_(std::move(name)),
        file_stat_(file_stat),
        created_(created) {}
  ~InPlaceAtName() override {
    if (created_ && !committed_ && NameLeadsTo(folder_.get(), name_, file_stat_)) {
      ::unlinkat(folder_.get(), name_.c_str(), 0);
    }
  }

  void Write(const char* data, size_t n) override { file_->Write(data, n); }
  void Commit() override {
    RequireNameLeadsTo(folder_.get(), name_, file_stat_);
    file_->Commit();
    committed_ = true;
    RequireNameLeadsTo(folder_.get(), name_, file_stat_);
  }

 private:
  std::unique_ptr<WritableFile> file_;
  Descriptor folder_;
  std::string name_;
  struct stat file_stat_;
  bool created_;
  bool committed_ = false;
};

// Rewrites the open file `fd`, named `name` in `folder`, in place, in the
// text format `ending` ends; its old bytes are read through `fd`. `created`:
// the save made it for this road.
std::unique_ptr<WritableFile> RewriteInPlace(Descriptor fd, int folder, const std::string& name,
                                             const DataEnding& ending, bool created = false) {
  struct stat file_stat;
  if (::fstat(fd.get(), &file_stat) != 0) RaiseErrno(errno);
  std::string old_bytes = ReadThroughDescriptor(fd.get());
  Descriptor held_folder(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!held_folder.valid()) RaiseErrno(errno);
  auto in_place = std::make_unique<InPlaceFile>(
      std::make_unique<PosixInPlaceSteps>(std::move(fd)), std::move(old_bytes),
      static_cast<size_t>(::sysconf(_SC_PAGESIZE)), ending);
  return std::make_unique<InPlaceAtName>(std::move(in_place), std::move(held_folder), name,
                                         file_stat, created);
}

// The file `name` in `folder` created empty to be written in place, where no
// temporary file can be made beside it.
std::unique_ptr<WritableFile> CreateInPlace(int folder, const std::string& name,
                                            const DataEnding& ending) {
  Descriptor fd(OpenAtRetrying(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
  if (!fd.valid()) RaiseErrno(errno);
  return RewriteInPlace(std::move(fd), folder, name, ending, /*created=*/true);
}

// The steps of a replacement by renaming in a folder held open.
class PosixRenamingSteps : public RenamingSteps {
 public:
  PosixRenamingSteps(Place place, SaveFacts facts, Descriptor locked_old,
                     const struct stat& old_stat, Descriptor temp, std::string temp_name,
                     const DataEnding& ending)
      : ending_(ending),
        place_(std::move(place)),
        facts_(facts),
        locked_old_(std::move(locked_old)),
        old_stat_(old_stat),
        temp_(std::move(temp)),
        temp_name_(std::move(temp_name)) {}

  void WriteTemporary(const char* data, size_t n) override { WriteAll(temp_.get(), data, n); }
  void SyncTemporary() override { Fsync(temp_.get()); }
  // The temporary file stays open, and so locked, until the steps end.
  bool RenameOverFile() override {
    facts_.rename_error = RenameIntoPlace();
    const RoadChoice choice = ChooseRoad(facts_);
    if (choice.road == Road::kRefused) throw EInOutError(choice.code);
    return choice.road == Road::kRenameOver;
  }
  void SyncFolder() override {
    Descriptor folder = OpenFolderForReading(place_.folder.get());
    if (folder.valid()) Fsync(folder.get());
  }
  // Only while the name still leads to the temporary file.
  void RemoveTemporary() override {
    struct stat temp;
    if (::fstat(temp_.get(), &temp) == 0 && NameLeadsTo(place_.folder.get(), temp_name_, temp)) {
      ::unlinkat(place_.folder.get(), temp_name_.c_str(), 0);
    }
  }
  std::unique_ptr<WritableFile> OpenInPlace() override {
    return RewriteInPlace(std::move(locked_old_), place_.folder.get(), place_.name, ending_);
  }

 private:
  // Puts the temporary file in the file's place; gives 0, or the errno of a
  // refusal that changed nothing. Where the file exists, only over the file
  // the save holds: the two names are exchanged, and the old file, found under
  // the temporary name, removed; where another program gave the name to
  // another file (also in the moment of the exchange), the names go back and
  // kSharingViolation is raised. Where names cannot be exchanged (FUSE and
  // network file systems), a rename once the name is checked to lead to the
  // file.
  int RenameIntoPlace() {
    const int folder = place_.folder.get();
    const char* temp = temp_name_.c_str();
    const char* name = place_.name.c_str();
    if (!locked_old_.valid()) return ::renameat(folder, temp, folder, name) == 0 ? 0 : errno;
    RequireNameLeadsTo(folder, place_.name, old_stat_);
    if (::renameat2(folder, temp, folder, name, RENAME_EXCHANGE) != 0) {
      return ::renameat(folder, temp, folder, name) == 0 ? 0 : errno;
    }
    const bool old_found = NameLeadsTo(folder, temp_name_, old_stat_);
    if (old_found && ::unlinkat(folder, temp, 0) == 0) return 0;
    const int error = old_found ? errno : 0;
    // Both names back as they were; where even that fails, the new content
    // stays in place, and the old file under the temporary name until a
    // later save removes it. Where the other program renamed again in the
    // moment between, another file has come under the temporary name: the
    // names are exchanged again, a few times, until the temporary file has
    // its name back and every other file one of its own.
    struct stat temp_stat;
    if (::fstat(temp_.get(), &temp_stat) != 0) RaiseErrno(errno);
    for (int tries = 0; tries < 16; ++tries) {
      if (::renameat2(folder, temp, folder, name, RENAME_EXCHANGE) != 0) {
        if (tries == 0) return 0;
        break;
      }
      if (NameLeadsTo(folder, temp_name_, temp_stat)) break;
    }
    if (!old_found) throw EInOutError(kSharingViolation);
    return error;
  }

  const DataEnding ending_;
  Place place_;
  SaveFacts facts_;
  Descriptor locked_old_;  // holds the exclusive lock until the new content is in place
  struct stat old_stat_;
  Descriptor temp_;
  std::string temp_name_;
};

// Whether the folder takes no renames or removals of its entries (marked
// append-only or immutable), where the file system keeps such marks. Asked
// of the folder's handle, which needs no right to read the folder; where the
// file system does not say so, of the folder opened for reading.
bool FolderRefusesRenames(int folder) {
  constexpr uint64_t kMarks = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
  struct statx st;
  if (::statx(folder, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_TYPE, &st) == 0 &&
      (st.stx_attributes_mask & kMarks) == kMarks) {
    return (st.stx_attributes & kMarks) != 0;
  }
  Descriptor dir = OpenFolderForReading(folder);
  int flags = 0;
  return dir.valid() && ::ioctl(dir.get(), FS_IOC_GETFLAGS, &flags) == 0 &&
         (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

// The attribute word that NTFS keeps for Windows, as ntfs-3g and ntfs3 show it.
constexpr char kWindowsAttributesName[] = "system.ntfs_attrib_be";

// The file's Windows attributes; 0 where the file system keeps none.
uint32_t WindowsAttributes(int fd) {
  unsigned char word[4];
  if (::fgetxattr(fd, kWindowsAttributesName, word, sizeof word) != sizeof word) return 0;
  return uint32_t{word[0]} << 24 | uint32_t{word[1]} << 16 | uint32_t{word[2]} << 8 | word[3];
}

// The names of the file's extended attributes, each ended by a NUL; nothing
// where there are none or the file system keeps none. False where they cannot
// be read.
bool ExtendedAttributeNames(int fd, std::string* names) {
  for (;;) {
    ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    names->assign(static_cast<size_t>(size), '\0');
    size = size == 0 ? 0 : ::flistxattr(fd, names->data(), names->size());
    if (size >= 0) {
      names->resize(static_cast<size_t>(size));
      return true;
    }
    if (errno != ERANGE) return false;  // grown meanwhile: again
  }
}

// Calls `each` with every name of a list ExtendedAttributeNames gave.
template <typename Each>
bool EveryName(const std::string& names, Each each) {
  for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    if (!each(names.c_str() + at)) return false;
  }
  return true;
}

// Makes the new file `to`'s extended attributes exactly the old file
// `from`'s: each copied, and each the new file got from its folder (a default
// ACL's) but the old one lacks removed. False where one cannot be read,
// given or removed.
bool CopyExtendedAttributes(int from, int to) {
  std::string old_names, new_names;
  if (!ExtendedAttributeNames(from, &old_names) || !ExtendedAttributeNames(to, &new_names)) {
    return false;
  }
  const bool copied = EveryName(old_names, [&](const char* name) {
    ssize_t length = ::fgetxattr(from, name, nullptr, 0);
    if (length < 0) return false;
    std::string value(static_cast<size_t>(length), '\0');
    length = ::fgetxattr(from, name, value.data(), value.size());
    return length >= 0 && ::fsetxattr(to, name, value.data(), static_cast<size_t>(length), 0) == 0;
  });
  return copied && EveryName(new_names, [&](const char* name) {
           if (::fgetxattr(from, name, nullptr, 0) >= 0 || errno != ENODATA) return true;
           return ::fremovexattr(to, name) == 0;
         });
}

// Gives the new file `to` the old file's Windows attributes where the two
// differ. False where it cannot.
bool CopyWindowsAttributes(uint32_t attributes, int to) {
  if (attributes == 0 || WindowsAttributes(to) == attributes) return true;
  const unsigned char word[4] = {
      static_cast<unsigned char>(attributes >> 24), static_cast<unsigned char>(attributes >> 16),
      static_cast<unsigned char>(attributes >> 8), static_cast<unsigned char>(attributes)};
  return ::fsetxattr(to, kWindowsAttributesName, word, sizeof word, 0) == 0;
}

// Gives the new file `fd` the old file's owner and group. False, changing
// nothing, when this user may not give it them (only root gives a file away,
// and a user gives it only a group of their own).
bool CopyOwner(int fd, const struct stat& old) {
  struct stat now;
  if (::fstat(fd, &now) != 0) RaiseErrno(errno);
  const uid_t uid = old.st_uid == now.st_uid ? static_cast<uid_t>(-1) : old.st_uid;
  const gid_t gid = old.st_gid == now.st_gid ? static_cast<gid_t>(-1) : old.st_gid;
  if ((uid != static_cast<uid_t>(-1) || gid != static_cast<gid_t>(-1)) &&
      ::fchown(fd, uid, gid) != 0) {
    if (errno == EPERM || errno == EINVAL) return false;
    RaiseErrno(errno);
  }
  return true;
}

// Gives the new file `to` what the old file `from` is: its owner and group,
// its extended and Windows attributes, and last (over what an access list set)
// its permission bits. Gives what it could not give (save_road_posix.h's bits).
unsigned GiveOldAttributes(int from, const struct stat& old, uint32_t windows_attributes, int to) {
  if (!CopyOwner(to, old)) return kOwnerOrGroupLost;
  unsigned lost = 0;
  if (!CopyExtendedAttributes(from, to)) lost |= kExtendedAttributeLost;
  if (!CopyWindowsAttributes(windows_attributes, to)) lost |= kWindowsAttributesLost;
  if (lost == 0 && ::fchmod(to, old.st_mode & 07777) != 0) RaiseErrno(errno);
  return lost;
}

// The file to be replaced, opened for writing and, so that the in-place road
// can read its old bytes through the same descriptor, for reading where this
// user may read it. Invalid where it does not exist.
Descriptor OpenOldFile(int folder, const std::string& name, struct stat* opened) {
  try {
    return OpenRegularAt(folder, name, O_RDWR | O_NOFOLLOW, /*may_be_missing=*/true, opened);
  } catch (const EInOutError& error) {
    if (error.ErrorCode() != kAccessDenied) throw;
  }
  return OpenRegularAt(folder, name, O_WRONLY | O_NOFOLLOW, /*may_be_missing=*/true, opened);
}

}  // namespace

std::unique_ptr<WritableFile> OpenReplacement(const std::string& name, const DataEnding& ending,
                                              const std::string& current_directory,
                                              bool in_place_asked) {
  Place place = FindBeneathCurrentDirectory(ResolveCaseVariant(name), current_directory);
  const int folder = place.folder.get();
  SaveFacts facts;
  facts.in_place_asked = in_place_asked;
  struct stat old_stat = {};
  Descriptor old = OpenOldFile(folder, place.name, &old_stat);
  if (old.valid()) {
    facts.file_exists = true;
    facts.has_write_bit = (old_stat.st_mode & 0222) != 0;
    facts.windows_attributes = WindowsAttributes(old.get());
    facts.link_count = old_stat.st_nlink;
  }
  // Where the road is decided, the temporary file, if any, removed first.
  auto follow = [&](const std::string& temp_name) -> std::unique_ptr<WritableFile> {
    const RoadChoice choice = ChooseRoad(facts);
    if (choice.road == Road::kRenameOver) return nullptr;
    if (!temp_name.empty()) ::unlinkat(folder, temp_name.c_str(), 0);
    if (choice.road == Road::kRefused) throw EInOutError(choice.code);
    if (!old.valid()) return CreateInPlace(folder, place.name, ending);
    return RewriteInPlace(std::move(old), folder, place.name, ending);
  };
  if (old.valid()) {
    if (const RoadChoice choice = ChooseRoad(facts); choice.road == Road::kRefused) {
      throw EInOutError(choice.code);
    }
    LockWholeFile(old.get(), F_WRLCK);
    facts.folder_refuses_renames = FolderRefusesRenames(folder);
    if (auto in_place = follow("")) return in_place;
  }

  RemoveLeftoverTemporaries(folder, place.name);
  std::string temp_name;
  Descriptor temp = CreateTemporaryAt(folder, place.name, old.valid() ? 0600 : 0666, &temp_name);
  facts.create_error = temp.valid() ? 0 : errno;
  if (auto in_place = follow("")) return in_place;
  if (old.valid()) {
    try {
      facts.attributes_lost =
          GiveOldAttributes(old.get(), old_stat, facts.windows_attributes, temp.get());
    } catch (const EInOutError&) {
      ::unlinkat(folder, temp_name.c_str(), 0);
      throw;
    }
    if (auto in_place = follow(temp_name)) return in_place;
  }
  return std::make_unique<RenamingFile>(
      std::make_unique<PosixRenamingSteps>(std::move(place), facts, std::move(old), old_stat,
                                           std::move(temp), std::move(temp_name), ending));
}

}  // namespace platform::posix

// SPDX-License-Identifier: MIT
#include "platform/linux/open_file_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "platform/exception.h"
#include "platform/file_name_rules.h"

namespace platform::posix {
namespace {

// The path's parts between slashes, empty ones and "." left out.
std::vector<std::string> PartsOf(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  // "a/./b" is cut at starts 0, 2 and 4; the last search finds no slash, is clamped to the size 5,
  // and start becomes 6, which ends the loop. ".." is kept for the caller to judge.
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
  // readlinkat writes no closing NUL, so the length it returns is the only sign of where the
  // target ends.
  target.resize(static_cast<size_t>(length));
  return target;
}

}  // namespace

std::string ResolveCaseVariant(const std::string& name) {
  struct stat st;
  // lstat, so that a link whose target is missing still counts as existing. A failure other than
  // ENOENT is left for the later opening to report.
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
  // With both KEL.INI and Kel.ini there, the choice would hang on the order of the listing, so
  // neither is taken.
  return matches == 1 ? found : name;
}

int OpenAtRetrying(int dir, const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::openat(dir, name, flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

Place FindBeneathCurrentDirectory(const std::string& path, const std::string& current_directory) {
  std::vector<Descriptor> folders;  // the game folder, then each folder below it on the way
  folders.emplace_back(OpenAtRetrying(AT_FDCWD, ".", O_PATH | O_DIRECTORY));
  if (!folders.back().valid()) RaiseErrno(errno);
  std::vector<std::string> rest = PartsOf(path);  // the parts still to go, last first
  std::reverse(rest.begin(), rest.end());
  // `links` counts over the whole path, not per part, so that links naming each other end in ELOOP
  // instead of going round for ever.
  for (int links = 0; !rest.empty();) {
    std::string part = std::move(rest.back());
    rest.pop_back();
    if (part == "..") {
      // With one folder left, ".." would climb out of the game folder. Otherwise the handle
      // already held for the parent is used again, so a folder moved meanwhile does not change
      // where ".." leads.
      if (folders.size() == 1) RaiseErrno(EACCES);
      folders.pop_back();
      continue;
    }
    const int here = folders.back().get();
    struct stat st;
    const bool exists = ::fstatat(here, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    // Only the last part may be missing, since a save can create that file; a missing folder
    // before it raises.
    if (!exists && (errno != ENOENT || !rest.empty())) RaiseErrno(errno);
    if (exists && S_ISLNK(st.st_mode)) {
      if (++links > 40) RaiseErrno(ELOOP);
      std::string target = ReadLinkAt(here, part);
      if (target.starts_with('/')) {
        // A full path is followed only where it leads into the game folder.
        const std::string inside = current_directory == "/" ? "/" : current_directory + "/";
        // The slash that ends `inside` matters: with the game in /home/kel, a target in /home/kel2
        // must not pass. /home/kel/saves/a becomes saves/a, walked afresh from the first folder.
        if (!target.starts_with(inside)) RaiseErrno(EACCES);
        folders.resize(1);
        target = target.substr(inside.size());
      }
      std::vector<std::string> parts = PartsOf(target);
      if (parts.empty()) RaiseErrno(EISDIR);
      // Pushed in reverse, as `rest` is taken from its end: for a/b where a links to c/d, `rest`
      // goes from b to b, d, c, and the walk takes c, d, b.
      rest.insert(rest.end(), parts.rbegin(), parts.rend());
      continue;
    }
    if (rest.empty()) return Place{std::move(folders.back()), std::move(part)};
    // The name was no link a moment ago; should one have taken its place, this open fails rather
    // than follow it.
    folders.emplace_back(OpenAtRetrying(here, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW));
    if (!folders.back().valid()) RaiseErrno(errno == ELOOP ? EACCES : errno);
  }
  RaiseErrno(EISDIR);  // the path names the game folder itself
}

Lock TryLockWholeFile(int fd, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  // Length 0 reaches to the end of the file however far it grows.
  lock.l_len = 0;
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return Lock::kTaken;
  // Every other error counts as kUnsupported, also EBADF for a descriptor not open in the way the
  // lock needs: reading for F_RDLCK, writing for F_WRLCK. LockWholeFile then goes on without a
  // lock.
  return errno == EAGAIN || errno == EACCES ? Lock::kHeldElsewhere : Lock::kUnsupported;
}

void LockWholeFile(int fd, short type) {
  if (TryLockWholeFile(fd, type) == Lock::kHeldElsewhere) throw EInOutError(kSharingViolation);
}

Descriptor OpenRegularAt(int dir, const std::string& name, int flags, bool may_be_missing,
                         struct stat* opened) {
  auto refuse_other_than_regular = [](const struct stat& st) {
    if (!S_ISREG(st.st_mode)) RaiseErrno(S_ISDIR(st.st_mode) ? EISDIR : EACCES);
  };
  struct stat st;
  const int stat_flags = (flags & O_NOFOLLOW) ? AT_SYMLINK_NOFOLLOW : 0;
  // Looked at before opening, because opening a device can itself have effects. A failure here is
  // passed over: the open below meets it and reports it.
  if (::fstatat(dir, name.c_str(), &st, stat_flags) == 0) refuse_other_than_regular(st);
  // Non-blocking in case a FIFO took the name since.
  Descriptor fd(OpenAtRetrying(dir, name.c_str(), flags | O_NONBLOCK));
  if (!fd.valid()) {
    if (errno == ENOENT && may_be_missing) return fd;
    // With O_NOFOLLOW, ELOOP means the name is itself a link, which is a refusal; without it,
    // links that go in a circle.
    RaiseErrno(errno == ELOOP && (flags & O_NOFOLLOW) ? EACCES : errno);
  }
  // The name may have changed hands between the first look and the open, so the check is repeated
  // on what was really opened.
  if (::fstat(fd.get(), &st) != 0) RaiseErrno(errno);
  refuse_other_than_regular(st);
  if (!(flags & O_NONBLOCK)) {
    int file_flags = ::fcntl(fd.get(), F_GETFL);
    if (file_flags >= 0) ::fcntl(fd.get(), F_SETFL, file_flags & ~O_NONBLOCK);
  }
  if (opened != nullptr) *opened = st;
  return fd;
}

Descriptor OpenRegularFile(const std::string& path, int flags, bool may_be_missing,
                           struct stat* opened) {
  return OpenRegularAt(AT_FDCWD, path, flags, may_be_missing, opened);
}

void Fsync(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) RaiseErrno(errno);
  }
}

Descriptor OpenFolderForReading(int folder) {
  // A handle opened with O_PATH can be neither read nor flushed. Opening "." through it reaches
  // the same folder even if that was renamed.
  return Descriptor(OpenAtRetrying(folder, ".", O_RDONLY | O_DIRECTORY));
}

bool SameFile(const struct stat& a, const struct stat& b) {
  // Inode numbers repeat between file systems, hence the device too.
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

}  // namespace platform::posix

// SPDX-License-Identifier: MIT
// Opening files on Linux (O_PATH folders, open file description locks),
// shared by the file system's rooms: the
// owned descriptor, the whole-file locks, opening a regular file and nothing
// else, and the link policy of a save (follow links only within the game
// folder).
#ifndef KELINI_PLATFORM_LINUX_OPEN_FILE_LINUX_H_
#define KELINI_PLATFORM_LINUX_OPEN_FILE_LINUX_H_

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/posix/posix_io.h"

namespace platform::posix {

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
std::string ResolveCaseVariant(const std::string& name);

// openat with O_CLOEXEC and O_NOCTTY, again after an interrupted call.
int OpenAtRetrying(int dir, const char* name, int flags, mode_t mode = 0);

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
// of it, by ".." or by a full path elsewhere, is refused (kAccessDenied), whether or not
// its target exists. Raises kFileNotFound for a folder on the way that does not exist.
Place FindBeneathCurrentDirectory(const std::string& path, const std::string& current_directory);

enum class Lock { kTaken, kHeldElsewhere, kUnsupported };

// Takes an open file description lock on the whole file: F_RDLCK shared,
// F_WRLCK exclusive. It lasts while the file is open, and ends with the
// process however that ends.
Lock TryLockWholeFile(int fd, short type);

// As TryLockWholeFile; raises kSharingViolation when another open of the file holds a
// conflicting lock. File systems without locking are used unlocked.
void LockWholeFile(int fd, short type);

// Opens the regular file `name` in the folder `dir` (AT_FDCWD: the current
// directory) with `flags`, following links unless they hold O_NOFOLLOW.
// Anything else of that name, a FIFO, a device or a socket, is refused (kAccessDenied)
// before it is opened, so that nothing can block or be read without end, and
// so is a folder. Where nothing of that name exists: invalid when
// `may_be_missing`, otherwise raises kFileNotFound. The file is opened
// non-blocking and left so only where `flags` hold O_NONBLOCK. `opened`, where
// given, gets the opened file's fstat.
Descriptor OpenRegularAt(int dir, const std::string& name, int flags, bool may_be_missing = false,
                         struct stat* opened = nullptr);

// OpenRegularAt in the current directory.
Descriptor OpenRegularFile(const std::string& path, int flags, bool may_be_missing = false,
                           struct stat* opened = nullptr);

// fsync, again after an interrupted call; raises its failure.
void Fsync(int fd);

// The folder `folder` (a handle for finding names only) opened for reading its
// entries, flushing and asking its attributes; invalid where it cannot be.
Descriptor OpenFolderForReading(int folder);

// Whether the two name the same file.
bool SameFile(const struct stat& a, const struct stat& b);

}  // namespace platform::posix

#endif  // KELINI_PLATFORM_LINUX_OPEN_FILE_LINUX_H_

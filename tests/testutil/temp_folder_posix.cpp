// SPDX-License-Identifier: MIT
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tests/testutil/temp_folder.h"

namespace mountlist_test {

// Gives a test its own current folder, and files with a chosen mode or lock. The old directory is
// noted before the move so that the destructor can return there before removing the tree.
TempFolder::TempFolder() {
  previous_ = std::filesystem::current_path();
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelini-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

TempFolder::~TempFolder() {
  std::filesystem::current_path(previous_);
  // Give back write permission first, so that read-only parts can be removed.
  auto make_writable = [](const std::filesystem::path& dir) {
    std::error_code ignored;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  };
  // RemoveTree visits just what lies below the path, so the top folder is done here.
  make_writable(path_);
  RemoveTree(path_, [&](const std::filesystem::directory_entry& entry) {
    std::error_code ignored;
    // Links are left out because changing permissions through one would alter its target, perhaps
    // outside the folder.
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) make_writable(entry.path());
  });
}

HeldFile::HeldFile(const std::string& name) : handle_(::open(name.c_str(), O_RDWR)) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // Start and length are zero, which locks the whole file. The lock belongs to this open file, so
  // it also holds against another open in the same process.
  if (handle_ < 0 || ::fcntl(static_cast<int>(handle_), F_OFD_SETLK, &lock) != 0) {
    // The destructor does not run when the constructor throws.
    Release();
    throw std::runtime_error("cannot hold " + name);
  }
}

void HeldFile::Release() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

void WriteBytes(const std::string& name, const std::string& bytes, mode_t mode) {
  // Written before the mode is set, so a new file can be made 0444.
  ReplaceContent(name, bytes);
  ::chmod(name.c_str(), mode);
}

mode_t ModeOf(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace mountlist_test

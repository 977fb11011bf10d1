// SPDX-License-Identifier: MIT
// A fresh file system of a chosen kind, made in an image file and mounted in
// the current directory for one test (Linux, as root, with the kind's tools),
// so that the save's roads can be shown on each file system a game folder
// may lie on.
#ifndef KELINI_TESTS_TESTUTIL_SCRATCH_FILE_SYSTEM_H_
#define KELINI_TESTS_TESTUTIL_SCRATCH_FILE_SYSTEM_H_

#include <string>
#include <vector>

namespace mountlist_test {

enum class FileSystemKind { kExt4, kXfs, kBtrfs, kTmpfs, kNtfs, kExfat };

// The kind's name as the tests show it ("NTFS").
const char* FileSystemName(FileSystemKind kind);
// Every kind, in the order of the README's table.
std::vector<FileSystemKind> AllFileSystemKinds();

class ScratchFileSystem {
 public:
  // Makes the image and mounts it at `dir` (created) in the current
  // directory; where that cannot be done, skip_reason() says why.
  ScratchFileSystem(FileSystemKind kind, const std::string& dir);
  // Unmounts it (the current directory must lie outside) and removes the image.
  ~ScratchFileSystem();
  ScratchFileSystem(const ScratchFileSystem&) = delete;
  ScratchFileSystem& operator=(const ScratchFileSystem&) = delete;

  // Empty where mounted; else what is missing ("needs root", a tool).
  const std::string& skip_reason() const { return skip_reason_; }
  // The mount point, a full path.
  const std::string& path() const { return path_; }

 private:
  std::string skip_reason_;
  std::string path_;
  std::string image_;
  std::string loop_device_;  // for the FUSE drivers that want a block device
  bool mounted_ = false;
};

}  // namespace mountlist_test

#endif  // KELINI_TESTS_TESTUTIL_SCRATCH_FILE_SYSTEM_H_

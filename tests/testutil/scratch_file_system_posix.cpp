// SPDX-License-Identifier: MIT
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/testutil/scratch_file_system.h"

namespace mountlist_test {
namespace {

// Makes an image file, formats it and mounts it for one test, driven by a table with one recipe
// for each kind. The constructor checks for root, then for the tools, then formats and mounts; the
// first obstacle ends up in skip_reason_ instead of an exception. The destructor undoes the steps
// in reverse: unmount, detach the loop device, delete the folder and image. It also runs after a
// skip or a half-done setup, so its steps tolerate things that were never made.
struct KindRecipe {
  FileSystemKind kind;
  const char* name;
  const char* tools;    // each must be on PATH
  const char* package;  // Debian's, for the skip reason
  const char* size;     // of the image; the smallest each mkfs takes, with room
  const char* make;     // makes the image $1 (empty for tmpfs)
  bool fuse_on_device;  // mounted through FUSE from a loop device
};

// AllFileSystemKinds gives the kinds in the order of these rows. A new kind needs a row here, or
// RecipeOf falls back to the first one.
constexpr KindRecipe kRecipes[] = {
    {FileSystemKind::kExt4, "ext4", "mkfs.ext4", "e2fsprogs", "64M", "mkfs.ext4 -q -F", false},
    {FileSystemKind::kXfs, "XFS", "mkfs.xfs", "xfsprogs", "320M", "mkfs.xfs -q -f", false},
    {FileSystemKind::kBtrfs, "btrfs", "mkfs.btrfs", "btrfs-progs", "128M", "mkfs.btrfs -q -f",
     false},
    {FileSystemKind::kTmpfs, "tmpfs", "", "", "", "", false},
    {FileSystemKind::kNtfs, "NTFS", "mkntfs ntfs-3g", "ntfs-3g", "64M", "mkntfs -q -F -f", false},
    {FileSystemKind::kExfat, "exFAT", "mkfs.exfat mount.exfat-fuse losetup",
     "exfatprogs, exfat-fuse", "64M", "mkfs.exfat", true},
};

const KindRecipe& RecipeOf(FileSystemKind kind) {
  for (const KindRecipe& recipe : kRecipes) {
    if (recipe.kind == kind) return recipe;
  }
  return kRecipes[0];
}

// Runs a shell command quietly; whether it succeeded.
bool Run(const std::string& command) {
  // The parentheses make the redirection cover a whole chain joined with &&, not just its last
  // command.
  return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

// The command's first line of output, without its line end.
std::string Output(const std::string& command) {
  std::string line;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buf[256];
    if (std::fgets(buf, sizeof buf, pipe) != nullptr) line = buf;
    ::pclose(pipe);
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// Inside single quotes the shell takes spaces and dollar signs literally; the text itself must
// hold no single quote.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

const char* FileSystemName(FileSystemKind kind) { return RecipeOf(kind).name; }

std::vector<FileSystemKind> AllFileSystemKinds() {
  std::vector<FileSystemKind> kinds;
  for (const KindRecipe& recipe : kRecipes) kinds.push_back(recipe.kind);
  return kinds;
}

ScratchFileSystem::ScratchFileSystem(FileSystemKind kind, const std::string& dir) {
  const KindRecipe& recipe = RecipeOf(kind);
  std::error_code error;
  path_ = std::filesystem::absolute(dir, error).string();
  image_ = path_ + ".img";
  if (::geteuid() != 0) {
    skip_reason_ = std::string("needs root to mount ") + recipe.name;
    return;
  }
  std::string tools = recipe.tools;
  // Walks the names separated by spaces. For "mkntfs ntfs-3g" the first ends at 6, the next starts
  // at 7 and runs to the end, and 15 then stops the loop. The empty list of tmpfs skips it.
  for (size_t at = 0; at < tools.size();) {
    size_t end = tools.find(' ', at);
    if (end == std::string::npos) end = tools.size();
    const std::string tool = tools.substr(at, end - at);
    if (!Run("command -v " + tool)) {
      skip_reason_ = "needs " + tool + " (Debian: " + recipe.package + ")";
      return;
    }
    at = end + 1;
  }
  std::filesystem::create_directory(path_, error);
  if (kind == FileSystemKind::kTmpfs) {
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64m") == 0;
  } else if (Run("truncate -s " + std::string(recipe.size) + " " + Quoted(image_) + " && " +
                 recipe.make + " " + Quoted(image_))) {
    if (kind == FileSystemKind::kNtfs) {
      mounted_ = Run("ntfs-3g " + Quoted(image_) + " " + Quoted(path_));
    } else if (recipe.fuse_on_device) {
      // losetup prints the device it attached; an empty result means it failed, and the mount is
      // then not tried.
      loop_device_ = Output("losetup -f --show " + Quoted(image_));
      mounted_ =
          !loop_device_.empty() && Run("mount.exfat-fuse " + loop_device_ + " " + Quoted(path_));
    } else {
      mounted_ = Run("mount -o loop " + Quoted(image_) + " " + Quoted(path_));
    }
  }
  if (!mounted_) skip_reason_ = std::string("cannot make and mount ") + recipe.name + " here";
}

ScratchFileSystem::~ScratchFileSystem() {
  if (mounted_) {
    // A FUSE driver lets go of the image only once it has ended.
    if (::umount2(path_.c_str(), 0) != 0) ::umount2(path_.c_str(), MNT_DETACH);
  }
  if (!loop_device_.empty()) {
    // Up to 50 tries, 0.1 seconds apart, give the driver about five seconds to let go of the
    // device.
    for (int tries = 0; tries < 50 && !Run("losetup -d " + loop_device_); ++tries) ::usleep(100000);
  }
  std::error_code ignored;
  // This removes only an empty folder, so files still visible under a mount that stayed are not
  // deleted.
  std::filesystem::remove(path_, ignored);
  std::filesystem::remove(image_, ignored);
}

}  // namespace mountlist_test

// SPDX-License-Identifier: MIT
// A game folder whose file system stops answering: a FUSE file system (on
// libfuse 3) holding kel.ini, naming a.kel, and the empty a.kel. It answers
// every request but the read of kel.ini's bytes, which it never answers, as a
// network share that went away leaves a reader waiting.
//
//   hung_folder MOUNT_POINT ASKED_FILE
//
// Mounts at MOUNT_POINT and serves until killed. When the read of kel.ini
// comes, it creates ASKED_FILE (outside the mount), then waits for ever.
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kMountFile = "1\r\na.kel\r\n";
const char* asked_file = nullptr;

// The size of /NAME's bytes, or -1 for no such file.
long SizeOf(std::string_view path) {
  if (path == "/kel.ini") return long(kMountFile.size());
  if (path == "/a.kel") return 0;
  return -1;
}

int GetAttributes(const char* path, struct stat* st, fuse_file_info*) {
  std::memset(st, 0, sizeof *st);
  if (std::string_view(path) == "/") {
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
  }
  const long size = SizeOf(path);
  if (size < 0) return -ENOENT;
  st->st_mode = S_IFREG | 0644;
  st->st_nlink = 1;
  st->st_size = size;
  return 0;
}

int ReadFolder(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
  if (std::string_view(path) != "/") return -ENOENT;
  for (const char* name : {".", "..", "kel.ini", "a.kel"}) fill(buf, name, nullptr, 0, {});
  return 0;
}

int Open(const char* path, fuse_file_info* file) {
  if (SizeOf(path) < 0) return -ENOENT;
  if ((file->flags & O_ACCMODE) != O_RDONLY) return -EACCES;
  return 0;
}

int Read(const char* path, char*, size_t, off_t, fuse_file_info*) {
  if (std::string_view(path) != "/kel.ini") return 0;
  if (FILE* asked = std::fopen(asked_file, "w")) std::fclose(asked);
  for (;;) pause();  // never answers
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: hung_folder MOUNT_POINT ASKED_FILE\n");
    return 2;
  }
  asked_file = argv[2];
  fuse_operations operations{};
  operations.getattr = GetAttributes;
  operations.readdir = ReadFolder;
  operations.open = Open;
  operations.read = Read;
  // In the foreground, each request on a thread of its own, so that the
  // read that never ends holds up nothing else.
  std::string program = argv[0], foreground = "-f", mount_point = argv[1];
  char* arguments[] = {program.data(), foreground.data(), mount_point.data(), nullptr};
  return fuse_main(3, arguments, &operations, nullptr);
}

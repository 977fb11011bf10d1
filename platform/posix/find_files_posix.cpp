// SPDX-License-Identifier: MIT
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/file_name_rules.h"
#include "platform/file_system.h"
#include "platform/find_files.h"
#include "platform/posix/posix_io.h"

namespace platform {
namespace {

using posix::RaiseErrno;

// The entry's own type where the file system gives it; stat only for a
// symbolic link (a link to a regular file counts, a dangling one not) or an
// unknown type.
bool IsRegularFile(const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat st;
  return ::stat(entry.d_name, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

NameList FindFilesInCurrentDirectory(const std::string& mask) {
  const FileMask file_mask(mask);
  DIR* dir = ::opendir(".");
  if (dir == nullptr) RaiseErrno(errno);
  NameList names;
  for (;;) {
    errno = 0;
    dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    std::string_view name = entry->d_name;
    if (name.empty() || name[0] == '.' || !file_mask.Matches(name)) continue;
    if (!IsRegularFile(*entry)) continue;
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

}  // namespace platform

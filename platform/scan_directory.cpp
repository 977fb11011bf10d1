// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace platform {

NameList ScanDirectory(FileSystem& fs, const std::string& dir, const std::string& mask) {
  fs.SetCurrentDirectory(dir);
  NameList names = fs.FindFiles(mask);
  SortNamesForList(names);
  return names;
}

}  // namespace platform

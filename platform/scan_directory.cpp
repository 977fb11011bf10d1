// SPDX-License-Identifier: MIT
#include "platform/scan_directory.h"

#include <string>

#include "platform/collation.h"

namespace platform {

NameList ScanDirectory(FileSystem& fs, const std::string& dir, const std::string& mask) {
  // FindFiles searches the current directory, so this comes first; the change outlasts the call,
  // even when FindFiles raises.
  fs.SetCurrentDirectory(dir);
  NameList names = fs.FindFiles(mask);
  SortNamesForList(names);
  return names;
}

}  // namespace platform

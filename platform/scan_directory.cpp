#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace platform {

std::vector<std::string> ScanDirectory(FileSystem& fs, const std::string& dir,
                                       const std::string& mask) {
  fs.SetCurrentDirectory(dir);
  std::vector<std::string> names = fs.FindFiles(mask);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CompareNamesForList(a, b) < 0;
  });
  return names;
}

}  // namespace platform

// SPDX-License-Identifier: MIT
// The folder helpers of temp_folder.h that need nothing of the OS beyond the
// standard library, shared by the POSIX and the Windows builds of the tests.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/testutil/temp_folder.h"

namespace mountlist_test {

std::optional<std::string> ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string ListFolder(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

bool FolderHoldsEach(const std::vector<std::string>& names) {
  std::vector<std::string> held;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    held.push_back(entry.path().filename().string());
  }
  return std::ranges::all_of(
      names, [&](const std::string& name) { return std::ranges::count(held, name) == 1; });
}

}  // namespace mountlist_test

// SPDX-License-Identifier: MIT
// The folder helpers of temp_folder.h that need nothing of the OS beyond the
// standard library, shared by the POSIX and the Windows builds of the tests.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tests/testutil/temp_folder.h"

namespace mountlist_test {

// Removes, writes, reads and lists files through the standard library alone. Removal goes on past
// errors, while a failed write raises and an unreadable file gives nothing.
void RemoveTree(
    const std::string& path,
    const std::function<void(const std::filesystem::directory_entry&)>& make_removable) {
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Runs before the iterator moves on, because that move is what opens a folder: one without
    // read permission can be given it just in time. An error in the move ends the walk, and the
    // removal below is still tried.
    make_removable(*it);
  }
  std::filesystem::remove_all(path, ignored);
}

void ReplaceContent(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::optional<std::string> ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  // An empty file sets the fail bit on `content`, not on `in`, and still comes back as an empty
  // string.
  content << in.rdbuf();
  return content.str();
}

std::string ListFolder(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator gives names in no set order.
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
  // Compares listed names instead of asking for each file, since a lookup may ignore letter case.
  // No names at all gives true.
  return std::ranges::all_of(
      names, [&](const std::string& name) { return std::ranges::count(held, name) == 1; });
}

}  // namespace mountlist_test

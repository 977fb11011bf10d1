// SPDX-License-Identifier: MIT
// A fresh temporary folder made the current directory for one test, and
// small helpers for files' bytes.
#ifndef KELINI_TESTS_TESTUTIL_TEMP_FOLDER_H_
#define KELINI_TESTS_TESTUTIL_TEMP_FOLDER_H_

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mountlist_test {

class TempFolder {
 public:
  // Creates the folder under $TMPDIR (or /tmp) and enters it.
  TempFolder();
  // Goes back to the previous directory and removes the folder with all it holds.
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string previous_;
  std::string path_;
};

// Holds the file open as another program would that lets no one else read
// or write it (on Windows without sharing, elsewhere under an exclusive
// lock), until Release or destruction.
class HeldFile {
 public:
  // Raises std::runtime_error when it cannot.
  explicit HeldFile(const std::string& name);
  ~HeldFile() { Release(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  void Release();

 private:
  intptr_t handle_;
};

void WriteBytes(const std::string& name, const std::string& bytes, mode_t mode = 0644);
// Removes `path` with all it holds, once `make_removable` has run on each
// entry below it. Ignores what fails.
void RemoveTree(const std::string& path,
                const std::function<void(const std::filesystem::directory_entry&)>& make_removable);
// Replaces the file's content, leaving its mode as it is (a new file's as the
// system makes it). Raises std::runtime_error when it cannot.
void ReplaceContent(const std::string& name, const std::string& bytes);
// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadBytes(const std::string& name);
// The names in the current directory, sorted by bytes.
std::string ListFolder(const std::string& dir = ".");
mode_t ModeOf(const std::string& name);
// Whether the current directory holds a file of each name, spelled exactly so:
// a file system that ignores letter case holds one of a.kel and A.kel.
bool FolderHoldsEach(const std::vector<std::string>& names);

}  // namespace mountlist_test

#endif  // KELINI_TESTS_TESTUTIL_TEMP_FOLDER_H_

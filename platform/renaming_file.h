// SPDX-License-Identifier: MIT
// The replacement by renaming, shared by the file systems: a new content
// written to a temporary file beside the file and put in its place in one
// step.
#ifndef KELINI_PLATFORM_RENAMING_FILE_H_
#define KELINI_PLATFORM_RENAMING_FILE_H_

#include <cstddef>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace platform {

// The steps an OS gives for a temporary file beside the file it is to
// replace; each raises EInOutError on failure unless it says otherwise. The
// temporary file stays held against other saves' clean-up until the steps
// are destroyed.
class RenamingSteps {
 public:
  virtual ~RenamingSteps() = default;
  // Appends n bytes to the temporary file.
  virtual void WriteTemporary(const char* data, size_t n) = 0;
  // Flushes the temporary file to stable storage.
  virtual void SyncTemporary() = 0;
  // Puts the temporary file in the file's place in one step. False, changing
  // nothing, where the file cannot be replaced so but may be written over in
  // place (a mount point, a folder that refuses renames, another program's
  // sharing).
  virtual bool RenameOverFile() = 0;
  // Flushes the folder's entries to stable storage.
  virtual void SyncFolder() = 0;
  // Removes the temporary file where the folder allows it; never raises.
  virtual void RemoveTemporary() = 0;
  // The file itself, to be written over in place when the rename is refused.
  virtual std::unique_ptr<WritableFile> OpenInPlace() = 0;
};

// A new content written to the temporary file and renamed over the file at
// Commit, once it is on stable storage; or, where the rename is refused,
// written over the file in place. A temporary file not renamed is removed.
// Once the rename is done the save has succeeded: a failure to flush the
// folder afterwards is not raised, since the file already holds the new
// content (only a power cut before the folder reaches the disk could bring
// the old one back).
class RenamingFile : public WritableFile {
 public:
  explicit RenamingFile(std::unique_ptr<RenamingSteps> steps);
  ~RenamingFile() override;

  void Write(const char* data, size_t n) override;
  void Commit() override;

 private:
  std::unique_ptr<RenamingSteps> steps_;
  std::string content_;  // kept for the in-place road
  bool ended_ = false;   // committed, or the temporary file gone
};

}  // namespace platform

#endif  // KELINI_PLATFORM_RENAMING_FILE_H_

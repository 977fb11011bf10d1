// SPDX-License-Identifier: MIT
// The in-place replacement, shared by the file systems: a new content written
// over an existing file, for where a new file cannot be put in its place.
#ifndef KELINI_PLATFORM_IN_PLACE_FILE_H_
#define KELINI_PLATFORM_IN_PLACE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace platform {

// The steps an OS gives for an open file; each raises EInOutError on failure.
class InPlaceSteps {
 public:
  virtual ~InPlaceSteps() = default;
  // Writes all n bytes at `offset`, in one call unless the system writes fewer.
  virtual void WriteAt(const char* data, size_t n, uint64_t offset) = 0;
  // Flushes what was written to stable storage.
  virtual void Sync() = 0;
  // Cuts the file to `size` bytes.
  virtual void Truncate(uint64_t size) = 0;
  // The unit in which DropFront takes its lengths; 0 where it cannot.
  virtual uint64_t DropUnit() { return 0; }
  // Removes the first n bytes (a multiple of DropUnit, short of the end), the
  // rest moving to the start, in one step that a kill cannot cut, though the
  // file's size may be set in a second step (the bytes past the new end then
  // read as NUL until it is). False, changing nothing, where the file system
  // cannot.
  virtual bool DropFront(uint64_t /*n*/) { return false; }
};

// A new content gathered in memory and written over the file at Commit,
// whole, in steps ordered so that the file reads, by the text rules (nothing
// after kEndOfDataMark is read), as its old data or its new data whenever the
// process is killed, except where both exceed `page_size` bytes on a file
// system that cannot drop a file's front: a write never stops inside a page
// of the file when the process is killed, but may stop between two. The old
// bytes are put back when a step fails.
class InPlaceFile : public WritableFile {
 public:
  InPlaceFile(std::unique_ptr<InPlaceSteps> steps, std::string old_bytes, size_t page_size);
  ~InPlaceFile() override;

  void Write(const char* data, size_t n) override;
  void Commit() override;

 private:
  void WriteOver();
  void WriteOnePageLessItsLastByte();
  size_t EndOldDataWithinFirstPage();
  bool WriteBehindThenDropFront(size_t old_end, size_t size);
  void MarkOldEnd(size_t old_end);
  void Restore();

  std::unique_ptr<InPlaceSteps> steps_;
  std::string old_bytes_;
  size_t page_size_;
  std::string content_;
  bool started_ = false;       // Commit has begun to change the file
  bool head_started_ = false;  // the write at offset 0 has begun
  bool committed_ = false;
};

}  // namespace platform

#endif  // KELINI_PLATFORM_IN_PLACE_FILE_H_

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
};

// A new content gathered in memory and written over the file at Commit,
// whole, in steps ordered so that the file reads, by the text rules (nothing
// after kEndOfDataMark is read), as its old data or its new data whenever the
// process is killed, except where both exceed `page_size` bytes: one write of
// at most a page at offset 0 is never cut short by a kill, a longer one may
// be. The old bytes are put back when a step fails.
class InPlaceFile : public WritableFile {
 public:
  InPlaceFile(std::unique_ptr<InPlaceSteps> steps, std::string old_bytes, size_t page_size);
  ~InPlaceFile() override;

  void Write(const char* data, size_t n) override;
  void Commit() override;

 private:
  void WriteOver();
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

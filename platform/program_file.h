// SPDX-License-Identifier: MIT
// Bytes built into the program (its pictures, its faces), read from the
// program's own file rather than where they lie in its memory.
//
// The system maps a program's file in blocks of 64 KB and more: reading a
// page of built-in bytes in place maps the whole block around it, pictures
// and faces beside it included. Read from the file, the system copies what
// is asked into memory of the caller's and maps nothing.
#ifndef KELINI_PLATFORM_PROGRAM_FILE_H_
#define KELINI_PLATFORM_PROGRAM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace platform {

class ProgramFileBytes {
 public:
  // For `bytes`, which lie in the running program's image. Null where the
  // program's file cannot be opened or is not the image running, and on
  // systems where it is not done (Windows): read the bytes in place then.
  static std::unique_ptr<ProgramFileBytes> Open(std::span<const uint8_t> bytes);
  ~ProgramFileBytes();
  ProgramFileBytes(const ProgramFileBytes&) = delete;
  ProgramFileBytes& operator=(const ProgramFileBytes&) = delete;

  size_t size() const { return size_; }
  // Copies up to `count` bytes from `offset` into `out`: the count copied,
  // short only past the end or where the file reads short.
  size_t Read(size_t offset, void* out, size_t count) const;

 private:
  ProgramFileBytes(int file, int64_t offset, size_t size)
      : file_(file), offset_(offset), size_(size) {}

  int file_;
  int64_t offset_;  // of the bytes in the file
  size_t size_;
};

}  // namespace platform

#endif  // KELINI_PLATFORM_PROGRAM_FILE_H_

// SPDX-License-Identifier: MIT
// The mount file "kel.ini": a count line, then one package name per line.
//
// Reading: a text ends only at CR or at the end-of-file mark 0x1A (the end of
// the data counts as one); every other byte, LF, NUL and 0x80..0xFF included,
// belongs to it. A line end is CR with an optional LF after it. The mark is
// never consumed and nothing after it is read.
// Writing: every line, the count line included, ends in CR LF.
// The format is said here alone: the file system is handed what it must know
// of it (kMountFileEnding), and the list what names it can hold (FitsOnALine).
//
// Every operation either completes or raises platform::EInOutError.
#ifndef KELINI_MOUNTLIST_MOUNT_FILE_H_
#define KELINI_MOUNTLIST_MOUNT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace mountlist {

// The mount file's name, resolved against the current directory at each open.
inline constexpr char kMountFileName[] = "kel.ini";

// The byte that ends the mount file's data: the reader takes nothing after it.
inline constexpr char kEndOfDataMark = 0x1A;

// What a save written over the mount file in place may write to hide the old
// bytes from the reader: the mark, and the line end (CR, an LF taken into it)
// whose place it may take at the end of the data.
inline constexpr platform::DataEnding kMountFileEnding = {kEndOfDataMark, '\r', '\n'};

// Whether `name` can be one line of the mount file: it holds neither CR nor
// kEndOfDataMark.
bool FitsOnALine(std::string_view name);

class MountFileReader {
 public:
  explicit MountFileReader(platform::FileSystem& fs = platform::FileSystem::Default());
  MountFileReader(const MountFileReader&) = delete;
  MountFileReader& operator=(const MountFileReader&) = delete;
  ~MountFileReader();

  // Opens the existing mount file for reading, at its first byte. Never
  // creates it. Raises platform::kFileNotFound when it is absent,
  // kAccessDenied when it is a folder, kSharingViolation while another program
  // writes it.
  void Open();
  // The bytes from the read position up to the next CR or end-of-file mark,
  // which stays unread.
  std::string ReadText();
  // As ReadText, then passes the line end: the CR and an LF right after it.
  std::string ReadLine();
  // True when the read position stands on the end-of-file mark or the data is
  // exhausted. Consumes nothing.
  bool AtEnd();
  // Releases the file. The destructor releases it too, also after a failure.
  void Close();

  // Bytes are fetched in blocks of up to 64 KiB: a mount file of a few
  // thousand names in one read (blocks of 128 bytes took 6,250 reads for
  // 50,000 names).
  static constexpr size_t kBufferSize = 65536;

 private:
  // True with the byte at the read position in *c; false at the end of the
  // data. Fetches the next block when the buffer is used up.
  bool Peek(char* c);
  void RequireOpen() const;

  platform::FileSystem& fs_;
  std::unique_ptr<platform::ReadableFile> file_;
  // Made at the first open; only the bytes fetched into it are touched.
  std::unique_ptr<char[]> buffer_;
  size_t fetched_ = 0;
  size_t position_ = 0;
  bool data_exhausted_ = false;
};

class MountFileWriter {
 public:
  explicit MountFileWriter(platform::FileSystem& fs = platform::FileSystem::Default());
  MountFileWriter(const MountFileWriter&) = delete;
  MountFileWriter& operator=(const MountFileWriter&) = delete;
  // Without a completed Close, the mount file keeps its old bytes.
  ~MountFileWriter();

  // Starts a new content for the mount file (created when absent). Raises
  // platform::kAccessDenied for a read-only file or a folder, kSharingViolation
  // while another program reads or writes it; the file is left as it was.
  void Open();
  // The decimal digits of n, a '-' before them when negative, then CR LF.
  void WriteNumberLine(int32_t n);
  // The bytes of text exactly as they are, then CR LF.
  void WriteTextLine(std::string_view text);
  // Writes out what waits in the buffer and puts the new content in place, on
  // stable storage. A failure of any write (platform::kDiskFull for a full disk) raises, and
  // the mount file then holds its old bytes; the file is released either way.
  void Close();

  static constexpr size_t kBufferSize = 128;

 private:
  void Put(std::string_view bytes);
  void WriteOut();
  void RequireOpen() const;

  platform::FileSystem& fs_;
  std::unique_ptr<platform::WritableFile> file_;
  char buffer_[kBufferSize];
  size_t waiting_ = 0;
};

}  // namespace mountlist

#endif  // KELINI_MOUNTLIST_MOUNT_FILE_H_

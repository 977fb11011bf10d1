// SPDX-License-Identifier: MIT
// OS services under everything: the mount file's bytes, the current directory
// and the directory search (the order of names is platform/collation.h's, the
// sorted scan platform/scan_directory.h's). Each OS's implementation in a
// folder of its own, picked by CMake: win32/file_system_win32.cpp, and
// linux/file_system_linux.cpp over posix/. The formats of the files are their
// readers' own: a replacement is told what hides bytes from them
// (DataEnding). Every operation either completes or raises EInOutError
// with the OS's failure mapped onto the codes of platform/exception.h
// (kFileNotFound, kPathNotFound, kTooManyOpenFiles, kAccessDenied,
// kSharingViolation, kDiskFull, ...).
#ifndef KELINI_PLATFORM_FILE_SYSTEM_H_
#define KELINI_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/name_list.h"

namespace platform {

// What a text format gives a replacement that may have to write over the
// file in place (platform/in_place_file.h) to hide bytes not yet replaced
// from the format's readers: a mark after which they take nothing, and the
// line end that the mark may stand in for at the end of the data (they read
// a last line ended by the mark as one ended so). A line ends at `line_end`,
// with `line_end_follower` taken into it when right after it.
struct DataEnding {
  char end_of_data_mark;
  char line_end;
  char line_end_follower;
};

// The largest file OpenForReading opens: 16 MiB, room for 65,000 names of
// 255 bytes (the longest a file name can be), which the build reads in a
// fifth of a second. A game's mount file is a few kilobytes.
inline constexpr uint64_t kReadableFileSizeLimit = uint64_t{16} << 20;

// An existing file opened for reading. Others may read it but not write it
// while it is open. It yields at most the bytes its size gave when opened.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to n bytes into buf; returns how many, 0 at the end of the data.
  // Raises the I/O error when the read fails, and kAccessDenied when the file holds more
  // than its size said (a system file whose size is not its content).
  virtual size_t Read(char* buf, size_t n) = 0;
  // Releases the file. Called at most once; the destructor releases it too.
  virtual void Close() = 0;
};

// A file being written as a whole new content for a name. Nothing the reader
// or the game sees changes until Commit returns: then the name holds exactly
// the bytes written, on stable storage. A file destroyed without Commit, or
// whose Write or Commit failed, leaves the name holding its old bytes (where
// the file must be rewritten in place, they are written back; only a process
// killed in the middle of that can leave other bytes). Others may read the
// old content but not write it until then.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Writes all n bytes, or raises.
  virtual void Write(const char* data, size_t n) = 0;
  // Flushes to stable storage and puts the new content in place.
  virtual void Commit() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The OS's own file system.
  static FileSystem& Default();

  // Opens the existing file `name` (relative to the current directory) for
  // reading. Never creates a file. Raises kFileNotFound when it does not
  // exist, kAccessDenied when it is a folder or anything but a regular file (a
  // device, a FIFO), kSharingViolation while another program writes it,
  // kFileTooLarge when it is larger than kReadableFileSizeLimit. Where names are case sensitive, a
  // bare name that does not exist stands for the one entry of the current directory spelled the
  // same in other letter case, if exactly one is.
  virtual std::unique_ptr<ReadableFile> OpenForReading(const std::string& name) = 0;

  // Starts writing a new content for `name`, in the text format whose data
  // `ending` ends, creating it if absent (as a normal file), or keeping its name, permissions,
  // owner and group and, for a symbolic link, the link. The name is found as OpenForReading finds
  // it. Refuses (kAccessDenied) a read-only file (where files have no such attribute: one without
  // any write permission bit, even for an administrator) or a folder, (kSharingViolation) one
  // another program is reading or writing; a refusal leaves the file as it was.
  virtual std::unique_ptr<WritableFile> OpenForReplacing(const std::string& name,
                                                         const DataEnding& ending) = 0;

  // The current directory, spelled so that SetCurrentDirectory takes it back
  // whatever its name: on Windows in UTF-8 (the ANSI code page cannot spell
  // every folder), elsewhere as the OS's bytes. Opaque, not a text: only
  // ever given back to SetCurrentDirectory or ScanDirectory, never shown
  // and never written into the mount file, whose names stay the system's own
  // bytes. An ASCII path is spelled the same in every form.
  virtual std::string CurrentDirectory() = 0;
  // Makes `dir`, spelled as CurrentDirectory spells it, current. Raises the
  // I/O error when it cannot.
  virtual void SetCurrentDirectory(const std::string& dir) = 0;

  // The regular, non-hidden files of the current directory whose names match
  // `mask` ("*.kel": any letter case), exactly as the file system spells them,
  // in no particular order. Where the system holds names in UTF-16, names
  // with a character the ANSI code page lacks are left out.
  virtual NameList FindFiles(const std::string& mask) = 0;
};

}  // namespace platform

#endif  // KELINI_PLATFORM_FILE_SYSTEM_H_

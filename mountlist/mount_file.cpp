// SPDX-License-Identifier: MIT
#include "mountlist/mount_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/exception.h"
#include "platform/file_name_rules.h"

namespace mountlist {
namespace {

// Reads and writes the mount file line by line through the file system given to each constructor.
// The reader fetches blocks into one buffer: Peek refills it, ReadText takes runs of bytes from
// it, and ReadLine adds the line-end rule, so a name may span blocks. The writer gathers its lines
// in a buffer of its own, and only its Close commits them. Reading or writing a line before Open
// throws kFileNotOpen.
constexpr char kLineEnd[] = "\r\n";

}  // namespace

// A lone LF passes: the reader ends a line only at CR, so such a name still comes back whole.
bool FitsOnALine(std::string_view name) {
  // Both lie below 0x20: searched for only in a name that holds such a byte.
  return !platform::HoldsAControlByte(name) ||
         (name.find('\r') == std::string_view::npos &&
          name.find(kEndOfDataMark) == std::string_view::npos);
}

MountFileReader::MountFileReader(platform::FileSystem& fs) : fs_(fs) {}

MountFileReader::~MountFileReader() = default;

void MountFileReader::Open() {
  Close();
  file_ = fs_.OpenForReading(kMountFileName);
  if (buffer_ == nullptr) buffer_.reset(new char[kBufferSize]);
  fetched_ = 0;
  position_ = 0;
  data_exhausted_ = false;
}

void MountFileReader::RequireOpen() const {
  if (file_ == nullptr) throw platform::EInOutError(platform::kFileNotOpen);
}

bool MountFileReader::Peek(char* c) {
  RequireOpen();
  // Peek consumes nothing; callers advance position_ themselves, and the next block replaces the
  // buffer only once every fetched byte is used.
  if (position_ == fetched_) {
    if (data_exhausted_) return false;
    fetched_ = file_->Read(buffer_.get(), kBufferSize);
    position_ = 0;
    if (fetched_ == 0) {
      data_exhausted_ = true;
      return false;
    }
  }
  *c = buffer_[position_];
  return true;
}

std::string MountFileReader::ReadText() {
  std::string text;
  char c;
  // The end mark is left unconsumed, so AtEnd stays true and further reads give empty text.
  while (Peek(&c) && c != '\r' && c != kEndOfDataMark) {
    // Take the whole run up to the next line end or mark in the buffer at once.
    const char* start = buffer_.get() + position_;
    const char* end = buffer_.get() + fetched_;
    const char* stop =
        std::find_if(start, end, [](char b) { return b == '\r' || b == kEndOfDataMark; });
    text.append(start, stop);
    position_ += static_cast<size_t>(stop - start);
  }
  return text;
}

std::string MountFileReader::ReadLine() {
  std::string text = ReadText();
  char c;
  if (Peek(&c) && c == '\r') {
    ++position_;
    // This Peek may fetch the next block, so a CR LF pair split between two blocks is still one
    // line end.
    if (Peek(&c) && c == '\n') ++position_;
  }
  return text;
}

bool MountFileReader::AtEnd() {
  char c;
  return !Peek(&c) || c == kEndOfDataMark;
}

void MountFileReader::Close() {
  if (file_ == nullptr) return;
  std::unique_ptr<platform::ReadableFile> file = std::move(file_);
  file->Close();
}

MountFileWriter::MountFileWriter(platform::FileSystem& fs) : fs_(fs) {}

MountFileWriter::~MountFileWriter() = default;

void MountFileWriter::Open() {
  file_.reset();
  waiting_ = 0;
  file_ = fs_.OpenForReplacing(kMountFileName, kMountFileEnding);
}

void MountFileWriter::RequireOpen() const {
  if (file_ == nullptr) throw platform::EInOutError(platform::kFileNotOpen);
}

void MountFileWriter::WriteNumberLine(int32_t n) {
  RequireOpen();
  Put(std::to_string(n));
  Put(kLineEnd);
}

void MountFileWriter::WriteTextLine(std::string_view text) {
  RequireOpen();
  Put(text);
  Put(kLineEnd);
}

void MountFileWriter::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    // With 3 bytes free and 10 to put, 3 go in, the full buffer is written out and 7 follow.
    // Writing out as soon as it fills keeps n above zero, or the loop would never end.
    size_t n = std::min(bytes.size(), kBufferSize - waiting_);
    std::memcpy(buffer_ + waiting_, bytes.data(), n);
    waiting_ += n;
    bytes.remove_prefix(n);
    if (waiting_ == kBufferSize) WriteOut();
  }
}

void MountFileWriter::WriteOut() {
  try {
    if (waiting_ > 0) file_->Write(buffer_, waiting_);
    waiting_ = 0;
  } catch (...) {
    // Abandoning the new content leaves the old one in place and frees the file.
    file_.reset();
    waiting_ = 0;
    throw;
  }
}

void MountFileWriter::Close() {
  RequireOpen();
  WriteOut();
  // Taken out of file_ first, so the writer counts as closed even when Commit throws.
  std::unique_ptr<platform::WritableFile> file = std::move(file_);
  file->Commit();
}

}  // namespace mountlist

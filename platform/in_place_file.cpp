// SPDX-License-Identifier: MIT
#include "platform/in_place_file.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/exception.h"

namespace platform {
namespace {

// The smallest part of a disk that a drive writes whole.
constexpr size_t kSector = 512;

}  // namespace

InPlaceFile::InPlaceFile(std::unique_ptr<InPlaceSteps> steps, std::string old_bytes,
                         size_t page_size, const DataEnding& ending)
    : steps_(std::move(steps)),
      old_bytes_(std::move(old_bytes)),
      page_size_(page_size),
      ending_(ending),
      file_(old_bytes_) {}

// Where the data of `bytes` end: at their first mark, or at their end.
size_t InPlaceFile::DataEnd(std::string_view bytes) const {
  return std::min(bytes.find(ending_.end_of_data_mark), bytes.size());
}

// The line end that ends the last line of `data`, whose first byte the mark
// can take the place of without changing what they read as; npos where they
// end otherwise.
size_t InPlaceFile::LastLineEnd(std::string_view data) const {
  const size_t n = data.size();
  if (n >= 2 && data[n - 2] == ending_.line_end && data[n - 1] == ending_.line_end_follower) {
    return n - 2;
  }
  if (n >= 1 && data[n - 1] == ending_.line_end) return n - 1;
  return std::string_view::npos;
}

InPlaceFile::~InPlaceFile() {
  if (started_ && !committed_) Restore();
}

// The file is not touched until Commit.
void InPlaceFile::Write(const char* data, size_t n) {
  if (committed_) throw EInOutError(kInvalidHandle);
  content_.append(data, n);
}

void InPlaceFile::Commit() {
  if (committed_) throw EInOutError(kInvalidHandle);
  started_ = true;
  WriteOver();
  steps_->Sync();
  committed_ = true;
}

// Every road makes the file read as the new content in one step (a write
// within the first page, or a drop of the front) taken once all it needs is
// on disk: the old data ended by a mark, the size set, the rest of the new
// content in place. What follows it (a cut to the new length, the held-back
// last byte) leaves the file reading so.
void InPlaceFile::WriteOver() {
  if (file_ == content_) return;
  const bool one_sector = FrontChangesInOneSector() || Front() < page_size_;
  if (!one_sector && steps_->DropIsOneStepOnDisk() && WriteBehindThenDropFront()) return;
  if (content_.size() <= page_size_) return WriteWithinFirstPage();
  // Old data that end within the first page: the new content goes in behind
  // them, all but its front, then its front.
  if (EndOldDataBefore(page_size_)) return WriteBehindTheMarkThenFront();
  if (WriteBehindThenDropFront()) return;
  WriteOverTheFront();
}

// Whether the write that puts the new content's first page in place changes
// bytes of one 512-byte sector at most (the smallest part of the disk a drive
// writes whole).
bool InPlaceFile::FrontChangesInOneSector() const {
  const size_t front = std::min(content_.size(), page_size_);
  size_t first = front, last = 0;
  for (size_t i = 0; i < front; ++i) {
    if (i < file_.size() && file_[i] == content_[i]) continue;
    first = std::min(first, i);
    last = i;
  }
  return first == front || first / kSector == last / kSector;
}

// How much of the new content the write that makes the file read as it puts
// in: a sector where the old data end within the first sector (the rest of
// the first page then lies behind their mark), else a page.
size_t InPlaceFile::Front() const {
  const size_t sector = std::min(kSector, page_size_);
  return OldDataEndBefore(sector) ? sector : page_size_;
}

// A new content of at most a page: in one write of its front where the file
// has its length already and it fits in that front; behind the old data's
// mark, then its front, where the old data end before its end; else with its
// last byte held back.
void InPlaceFile::WriteWithinFirstPage() {
  if (file_.size() == content_.size() && content_.size() <= Front()) {
    Put(0, content_);
    return;
  }
  if (!EndOldDataBefore(content_.size())) return WriteHeldBackThenCut();
  WriteBehindTheMarkThenFront();
}

// Where the old data end in a mark before the new content's end: the file
// set to the new length and all but the new content's front written behind
// the mark, flushed; then the front, in one write.
void InPlaceFile::WriteBehindTheMarkThenFront() {
  const std::string_view bytes = content_;
  const size_t front = std::min(Front(), bytes.size());
  bool changed = SetSize(bytes.size());
  changed = Put(front, bytes.substr(front)) || changed;
  if (changed) steps_->Sync();
  Put(0, bytes.substr(0, front));
}

// The new content, its last byte held back, goes past the old bytes (ended
// by a mark) at a multiple of the drop unit; dropping everything before it
// leaves the file holding it, at its length. False, with the file reading as
// it did, where the file system cannot drop.
bool InPlaceFile::WriteBehindThenDropFront() {
  const uint64_t unit = drop_refused_ ? 0 : steps_->DropUnit();
  if (unit == 0) return false;
  EndOldDataBefore(file_.size() + 1);
  const size_t old_size = file_.size();
  const size_t behind = (old_size + unit - 1) / unit * unit;
  Put(behind, HeldBack());
  steps_->Sync();
  file_unknown_ = true;  // a drop that fails midway leaves the front unknown
  MarkChanged(0, old_bytes_.size());
  if (!steps_->DropFront(behind)) {
    drop_refused_ = true;
    file_unknown_ = false;
    SetSize(old_size);
    steps_->Sync();
    return false;
  }
  file_unknown_ = false;
  file_.erase(0, behind);
  steps_->Sync();
  SetSize(content_.size());
  Put(0, content_);
  return true;
}

// Both exceed a page and no front can be dropped: the new content's changed
// pages in one write over the old ones, the file grown beforehand (behind a
// mark that ends the old data), or, where it is longer, with the new
// content's last byte held back.
void InPlaceFile::WriteOverTheFront() {
  if (content_.size() < file_.size()) return WriteHeldBackThenCut();
  if (content_.size() > file_.size()) {
    EndOldDataBefore(file_.size() + 1);
    SetSize(content_.size());
    steps_->Sync();
  }
  Put(0, content_);
}

// Over a file longer than the new content: the content with its last byte
// held back at the front, flushed; the file cut to the new length (the cut
// zeroes only what lies past it), flushed; then that byte.
void InPlaceFile::WriteHeldBackThenCut() {
  Put(0, HeldBack());
  steps_->Sync();
  SetSize(content_.size());
  steps_->Sync();
  PutHeldBackByte();
}

// The new content as it goes in where the file is longer: its last byte (the
// last of its last line end) replaced by the mark, which ends the
// data as that line end does; where it ends otherwise, the mark after it.
std::string InPlaceFile::HeldBack() const {
  std::string bytes = content_;
  if (LastLineEnd(bytes) != std::string_view::npos) {
    bytes.back() = ending_.end_of_data_mark;
  } else {
    bytes += ending_.end_of_data_mark;
  }
  return bytes;
}

// Once the file is the new content's length: the byte the mark stood for
// (the only one that differs).
void InPlaceFile::PutHeldBackByte() { Put(0, content_); }

// The first place where a mark ends the old data, or can: in place of the CR
// that ends their last line, or, where they end in no line end, after them.
size_t InPlaceFile::OldDataEnd() const {
  const size_t end = DataEnd(file_);
  const size_t line_end = LastLineEnd(std::string_view(file_).substr(0, end));
  return line_end != std::string_view::npos ? line_end : end;
}

bool InPlaceFile::OldDataEndBefore(size_t limit) const { return OldDataEnd() < limit; }

// Makes the old data end in a mark before `limit`: where they do not yet, the
// mark goes to OldDataEnd (where it makes the file a byte longer only after
// data that end in no line end) and is flushed before anything is written
// past them or the file grows. False, changing nothing, where they cannot.
bool InPlaceFile::EndOldDataBefore(size_t limit) {
  const size_t end = DataEnd(file_);
  if (end < file_.size() && end < limit) return true;
  const size_t at = OldDataEnd();
  if (at >= limit) return false;
  Put(at, std::string_view(&ending_.end_of_data_mark, 1));
  steps_->Sync();
  return true;
}

// Writes `bytes` at `offset` but for those the file holds there already: from
// the first that differs to the last, in one write.
bool InPlaceFile::Put(size_t offset, std::string_view bytes) {
  auto same = [&](size_t i) { return offset + i < file_.size() && file_[offset + i] == bytes[i]; };
  size_t first = 0, last = bytes.size();
  while (first < last && same(first)) ++first;
  while (last > first && same(last - 1)) --last;
  if (first == last) return false;
  MarkChanged(offset + first, offset + last);
  if (file_.size() < offset + last) file_.resize(offset + last, '\0');
  file_.replace(offset + first, last - first, bytes.substr(first, last - first));
  steps_->WriteAt(bytes.data() + first, last - first, offset + first);
  return true;
}

bool InPlaceFile::SetSize(size_t size) {
  if (size == file_.size()) return false;
  const bool longer = size > file_.size();
  MarkChanged(size, file_.size());
  file_.resize(size, '\0');
  if (longer) {
    steps_->Grow(size);
  } else {
    steps_->Truncate(size);
  }
  return true;
}

void InPlaceFile::MarkChanged(size_t from, size_t to) {
  to = std::min(to, old_bytes_.size());
  if (from >= to) return;
  changed_from_ = std::min(changed_from_, from);
  changed_to_ = std::max(changed_to_, to);
}

// The file is set to the old length first (while the new content has not
// gone in, its bytes there lie behind the mark that ends the old data), then
// every old byte a step began to change is written back: a step that failed
// may have changed some of its bytes, or none.
void InPlaceFile::Restore() {
  try {
    if (file_unknown_) MarkChanged(0, old_bytes_.size());
    steps_->Truncate(old_bytes_.size());
    steps_->Sync();
    if (changed_from_ < changed_to_) {
      steps_->WriteAt(old_bytes_.data() + changed_from_, changed_to_ - changed_from_,
                      changed_from_);
    }
    steps_->Sync();
  } catch (const EInOutError&) {
  }
}

}  // namespace platform

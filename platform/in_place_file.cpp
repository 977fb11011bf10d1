// SPDX-License-Identifier: MIT
#include "platform/in_place_file.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/exception.h"

namespace platform {

InPlaceFile::InPlaceFile(std::unique_ptr<InPlaceSteps> steps, std::string old_bytes,
                         size_t page_size)
    : steps_(std::move(steps)), old_bytes_(std::move(old_bytes)), page_size_(page_size) {}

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

// The new content goes over the old bytes by one of the roads below, chosen
// by its size and the old data's against the page. An old tail beyond the
// new end lies behind the mark until the truncate.
void InPlaceFile::WriteOver() {
  const size_t size = content_.size();
  const bool shorter = size < old_bytes_.size();
  size_t old_end = std::min(old_bytes_.find(kEndOfDataMark), old_bytes_.size());
  // A content of exactly a page over a longer old one: one page whose last
  // byte is the mark in place of its final LF (a lone CR ends a line as CR LF
  // does), cut to a page, and then its LF.
  if (size == page_size_ && shorter && content_.ends_with("\r\n")) {
    WriteOnePageLessItsLastByte();
    return;
  }
  if (shorter) content_ += kEndOfDataMark;
  std::string_view bytes = content_;
  // Old data of exactly a page first get their mark in place of their last
  // LF, which makes them end within the first page.
  if (bytes.size() > page_size_ && old_end == page_size_) old_end = EndOldDataWithinFirstPage();
  // Both exceed a page: the new content is written behind the old data and
  // the front dropped.
  if (bytes.size() > page_size_ && old_end >= page_size_ &&
      WriteBehindThenDropFront(old_end, size)) {
    return;
  }
  // Longer than a page where the old data end within the first: all but its
  // first page behind a mark that ends the old data, then its first page.
  if (bytes.size() > page_size_ && old_end < page_size_) {
    MarkOldEnd(old_end);
    steps_->WriteAt(bytes.data() + page_size_, bytes.size() - page_size_, page_size_);
    steps_->Sync();
    bytes = bytes.substr(0, page_size_);
  }
  // Then, and on every other road, the front in one write: the whole new
  // content (with a mark after it when it is shorter than the old one) where
  // it fits in a page; where it does not and the file system cannot drop a
  // front, this one write may stop between two pages.
  head_started_ = true;
  steps_->WriteAt(bytes.data(), bytes.size(), 0);
  if (shorter) {
    steps_->Sync();
    steps_->Truncate(size);
  }
}

void InPlaceFile::WriteOnePageLessItsLastByte() {
  std::string page = content_;
  page.back() = kEndOfDataMark;
  head_started_ = true;
  steps_->WriteAt(page.data(), page.size(), 0);
  steps_->Sync();
  steps_->Truncate(page_size_);
  steps_->WriteAt(&content_.back(), 1, page_size_ - 1);
}

// Old data of exactly a page whose last line ends in CR LF read the same with
// the mark in place of that LF, which makes them end within the first page.
// Gives where they end then.
size_t InPlaceFile::EndOldDataWithinFirstPage() {
  if (!std::string_view(old_bytes_).substr(0, page_size_).ends_with("\r\n")) return page_size_;
  head_started_ = true;
  steps_->WriteAt(&kEndOfDataMark, 1, page_size_ - 1);
  steps_->Sync();
  return page_size_ - 1;
}

// The new content, with its mark, goes past the old bytes (and a mark that
// ends the old data) at a multiple of the drop unit; dropping everything
// before it leaves the file holding the new content, which the truncate
// frees of its mark. False, with the file as it was, where the file system
// cannot drop.
bool InPlaceFile::WriteBehindThenDropFront(size_t old_end, size_t size) {
  const uint64_t unit = steps_->DropUnit();
  if (unit == 0) return false;
  const uint64_t behind = (old_bytes_.size() / unit + 1) * unit;
  const std::string marked = content_.substr(0, size) + kEndOfDataMark;
  MarkOldEnd(old_end);
  steps_->WriteAt(marked.data(), marked.size(), behind);
  steps_->Sync();
  head_started_ = true;  // a drop that fails midway leaves the front unknown
  if (!steps_->DropFront(behind)) {
    steps_->Truncate(old_bytes_.size());
    return false;
  }
  steps_->Sync();
  steps_->Truncate(size);
  return true;
}

// A mark after the old data, where it has none yet, so that the file reads as
// the old data whatever is then written past it.
void InPlaceFile::MarkOldEnd(size_t old_end) {
  if (old_end != old_bytes_.size()) return;
  steps_->WriteAt(&kEndOfDataMark, 1, old_end);
  steps_->Sync();
}

// Before the first page is written the file still reads as the old data, and
// only what lies past its end is to be cut off.
void InPlaceFile::Restore() {
  try {
    if (head_started_) steps_->WriteAt(old_bytes_.data(), old_bytes_.size(), 0);
    steps_->Truncate(old_bytes_.size());
    steps_->Sync();
  } catch (const EInOutError&) {
  }
}

}  // namespace platform

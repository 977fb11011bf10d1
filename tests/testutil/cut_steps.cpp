// SPDX-License-Identifier: MIT
#include "tests/testutil/cut_steps.h"

#include <algorithm>

namespace mountlist_test {

// Plays a save's steps on strings in memory and stops them at a chosen step. Both step classes ask
// one shared StepBudget before they change anything, so a save that turns from renaming to writing
// in place goes on with the same count. The step that hits the limit throws before its change is
// made.
bool StepBudget::Take() {
  if (cut_) return false;
  if (left_ == 0) {
    cut_ = true;
    throw SaveCut();
  }
  // A negative limit is never lowered, so it cannot reach zero and cut.
  if (left_ > 0) --left_;
  ++taken_;
  return true;
}

// Steps asked after the cut (the put-back that a killed process never runs)
// do nothing.
bool CuttingInPlaceSteps::Step() { return budget_.Take(); }

// With pages of 4 bytes, 6 bytes at offset 3 go as 1, 4 and 1: three steps, so a cut can leave the
// write half done.
void CuttingInPlaceSteps::WriteAt(const char* data, size_t n, uint64_t offset) {
  // One step for each page of the file that the write touches.
  while (n > 0) {
    const size_t in_page = std::min<size_t>(n, page_size_ - offset % page_size_);
    if (!Step()) return;
    std::string& now = file_.now;
    if (now.size() < offset) now.resize(offset, '\0');
    // The replaced length stops at the file's end and the rest is added: 4 bytes at offset 4 of a
    // 5-byte file make it 8.
    now.replace(offset, std::min<size_t>(in_page, now.size() - offset), data, in_page);
    data += in_page;
    n -= in_page;
    offset += in_page;
  }
}

void CuttingInPlaceSteps::Sync() {
  if (!Step()) return;
  file_.synced = file_.now;
}

void CuttingInPlaceSteps::Truncate(uint64_t size) {
  if (!Step()) return;
  file_.now.resize(size, '\0');
}

uint64_t CuttingInPlaceSteps::DropUnit() { return drop_ == Drop::kCannot ? 0 : page_size_; }

bool CuttingInPlaceSteps::DropFront(uint64_t n) {
  if (drop_ == Drop::kCannot || !Step()) return false;
  const size_t size = file_.now.size();
  file_.now.erase(0, n);
  // Dropping 2 from "abcdef" gives "cdef" and two zero bytes, then "cdef"; a cut between leaves
  // the zeros.
  if (drop_ == Drop::kThenResize) {
    file_.now.resize(size, '\0');  // the data moved, the size not yet set
    if (!Step()) return true;
    file_.now.resize(size - n);
  }
  return true;
}

std::string CutFolder::AfterPowerCut(bool rename_reached_disk) const {
  if (renamed && (rename_synced || rename_reached_disk)) return temporary.synced;
  return file.synced;
}

bool CuttingRenamingSteps::Step() { return budget_.Take(); }

void CuttingRenamingSteps::WriteTemporary(const char* data, size_t n) {
  if (!Step()) return;
  folder_.temporary.now.append(data, n);
}

void CuttingRenamingSteps::SyncTemporary() {
  if (!Step()) return;
  folder_.temporary.synced = folder_.temporary.now;
}

bool CuttingRenamingSteps::RenameOverFile() {
  if (!Step()) return true;
  if (rename_refused_) return false;
  folder_.renamed = true;
  folder_.temporary_exists = false;
  return true;
}

void CuttingRenamingSteps::SyncFolder() {
  if (!Step()) return;
  folder_.rename_synced = true;
}

void CuttingRenamingSteps::RemoveTemporary() {
  // Takes no step, so removal is not counted.
  if (budget_.cut()) return;  // never raises
  folder_.temporary_exists = false;
}

std::unique_ptr<platform::WritableFile> CuttingRenamingSteps::OpenInPlace() {
  return std::make_unique<platform::InPlaceFile>(
      std::make_unique<CuttingInPlaceSteps>(folder_.file, budget_, page_size_, Drop::kCannot),
      folder_.file.now, page_size_);
}

}  // namespace mountlist_test

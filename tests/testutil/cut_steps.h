// SPDX-License-Identifier: MIT
// Doubles of the save's steps that stop a save as a kill or a power cut
// would: a file in memory whose writes land a page of the file at a time, as
// the kernel copies them, and that takes no step after a chosen number; what
// it holds then is what a killed save leaves, and what was last flushed is
// what a power cut leaves after a flush. Beside them, every content a power
// cut may leave at any moment of a save, under a model of what reaches the
// disk between two flushes (PowerCutStates).
#ifndef KELINI_TESTS_TESTUTIL_CUT_STEPS_H_
#define KELINI_TESTS_TESTUTIL_CUT_STEPS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/in_place_file.h"
#include "platform/renaming_file.h"

namespace mountlist_test {

// Thrown by the step that a cut stops; every later step does nothing, so
// that what unwinds (a put-back that a killed process would never run)
// changes nothing.
struct SaveCut {};

// How a file's front is dropped: not at all; in one step (ext4: one journal
// transaction); or, as XFS does it, with the dropped range freed, the data
// moved and the size set as steps of their own. A kill sees the last two (the
// data moved, the size not yet set); a power cut may keep any first ones.
enum class Drop { kCannot, kInOneStep, kThenResize };

// One change the save made to a file, in the order it made them.
struct FileChange {
  enum Kind { kWrite, kSetSize, kDropFront, kFlush };
  Kind kind;
  uint64_t at = 0;    // kWrite: the offset; kSetSize: the size; kDropFront: the length
  std::string bytes;  // kWrite: the bytes written
};

// A file's bytes as readers see them and as stable storage holds them, and
// every change made to it.
struct CutFile {
  std::string now;
  std::string synced;
  std::vector<FileChange> changes;
};

// Counts the steps the save takes; after `steps_allowed` of them (-1: no
// limit) the next one throws SaveCut and the file is left as it is. Where
// `fails`, that step raises an I/O error instead and the steps after it are
// taken: a step that failed, not a kill.
class StepBudget {
 public:
  explicit StepBudget(int steps_allowed, bool fails = false)
      : left_(steps_allowed), fails_(fails) {}
  // Takes a step: throws for the step the cut stops; gives false for every
  // step after it, true where the cut is a failed step.
  bool Take();
  bool cut() const { return cut_; }
  int taken() const { return taken_; }

 private:
  int left_;
  bool fails_;
  int taken_ = 0;
  bool cut_ = false;
};

// The in-place steps on `file`. A write of several pages is a step a page.
class CuttingInPlaceSteps : public platform::InPlaceSteps {
 public:
  CuttingInPlaceSteps(CutFile& file, StepBudget& budget, size_t page_size, Drop drop)
      : file_(file), budget_(budget), page_size_(page_size), drop_(drop) {}

  void WriteAt(const char* data, size_t n, uint64_t offset) override;
  void Sync() override;
  void Truncate(uint64_t size) override;
  void Grow(uint64_t size) override;
  uint64_t DropUnit() override;
  bool DropFront(uint64_t n) override;
  bool DropIsOneStepOnDisk() override { return drop_ == Drop::kInOneStep; }

 private:
  bool Step();
  void SetSize(uint64_t size);

  CutFile& file_;
  StepBudget& budget_;
  size_t page_size_;
  Drop drop_;
};

// What reaches the disk between two flushes, after the models of
// crash-consistency studies (ALICE's "All File Systems Are Not Created
// Equal", CrashMonkey). In each, the file's size and the map of its blocks
// (growth, truncation, a dropped front) change in the order they were made;
// a power cut keeps any first ones of those changes since the last flush,
// and of every page (or sector) written since, any one of the contents it
// had since then.
enum class Persistence {
  // ext4 with data=ordered: 4 KiB pages; a write that makes the file longer
  // is on disk with its pages or not at all, and a truncation only with the
  // zeroing of the bytes past the new end in its last block.
  kOrdered4k,
  // 4 KiB pages and size changes in any order between flushes.
  kWeak4k,
  // The same, a drive writing only its 512-byte sectors whole.
  kWeak512,
};

// Calls `visit` once with each content, distinct from the others, that a
// power cut may leave a file holding `initial` at any moment while
// `changes` (from a CutFile) are made to it, on a file system that drops a
// front as `drop` says (4,096-byte blocks, a truncation zeroing its last one
// past the new end). The contents of the pages that lie wholly past a mark
// that ends the data in every content of the pages before it are taken as
// one: no reader reads them. Where the pages (or sectors) written since a
// flush give more than 4,096 contents together, the contents visited for
// them are: each as it was at the flush and all as they are now, every
// first and every last run of them new and the rest not, and each one alone
// new, or alone old.
void PowerCutStates(const std::string& initial, const std::vector<FileChange>& changes,
                    Persistence persistence, Drop drop,
                    const std::function<void(const std::string&)>& visit);

// A folder of two names, the file and a temporary file beside it, for the
// rename road: what each name holds now and after a power cut.
struct CutFolder {
  CutFile file;
  CutFile temporary;
  bool temporary_exists = true;
  bool renamed = false;        // the rename was done
  bool rename_synced = false;  // and the folder flushed after it
  // What the file reads as after a power cut: the old entry, or the
  // renamed file's flushed bytes where the rename may have reached the disk.
  std::string AfterPowerCut(bool rename_reached_disk) const;
};

// The rename road's steps on `folder`. RenameOverFile is refused where
// `rename_refused`; then the file is written over in place by the steps above.
class CuttingRenamingSteps : public platform::RenamingSteps {
 public:
  CuttingRenamingSteps(CutFolder& folder, StepBudget& budget, size_t page_size, bool rename_refused)
      : folder_(folder), budget_(budget), page_size_(page_size), rename_refused_(rename_refused) {}

  void WriteTemporary(const char* data, size_t n) override;
  void SyncTemporary() override;
  bool RenameOverFile() override;
  void SyncFolder() override;
  void RemoveTemporary() override;
  std::unique_ptr<platform::WritableFile> OpenInPlace() override;

 private:
  bool Step();

  CutFolder& folder_;
  StepBudget& budget_;
  size_t page_size_;
  bool rename_refused_;
};

}  // namespace mountlist_test

#endif  // KELINI_TESTS_TESTUTIL_CUT_STEPS_H_

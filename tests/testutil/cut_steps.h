// SPDX-License-Identifier: MIT
// Doubles of the save's steps that stop a save as a kill or a power cut
// would: a file in memory whose writes land a page of the file at a time, as
// the kernel copies them, and that takes no step after a chosen number; what
// it holds then is what a killed save leaves, and what was last flushed is
// what a power cut leaves.
#ifndef KELINI_TESTS_TESTUTIL_CUT_STEPS_H_
#define KELINI_TESTS_TESTUTIL_CUT_STEPS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/in_place_file.h"
#include "platform/renaming_file.h"

namespace mountlist_test {

// Thrown by the step that a cut stops; every later step does nothing, so
// that what unwinds (a put-back that a killed process would never run)
// changes nothing.
struct SaveCut {};

// How a file's front is dropped: not at all, in one step, or with the data
// moved in one step and the size set in a second one.
enum class Drop { kCannot, kInOneStep, kThenResize };

// A file's bytes as readers see them and as stable storage holds them.
struct CutFile {
  std::string now;
  std::string synced;
};

// Counts the steps the save takes; after `steps_allowed` of them (-1: no
// limit) the next one throws SaveCut and the file is left as it is.
class StepBudget {
 public:
  explicit StepBudget(int steps_allowed) : left_(steps_allowed) {}
  // Takes a step: throws SaveCut for the step the cut stops, gives false
  // for every step after it.
  bool Take();
  bool cut() const { return cut_; }
  int taken() const { return taken_; }

 private:
  int left_;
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
  uint64_t DropUnit() override;
  bool DropFront(uint64_t n) override;

 private:
  bool Step();

  CutFile& file_;
  StepBudget& budget_;
  size_t page_size_;
  Drop drop_;
};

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

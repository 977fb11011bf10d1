// SPDX-License-Identifier: MIT
// The save cut short after each of its steps in turn, on doubles of the
// steps at a small page size and at the real one (tests/testutil/cut_steps.h):
// after every cut the mount file must read, by the mount file's own rules, as
// the old list or the new one, both as a killed save leaves it and as a power
// cut would after a flush; and every state a power cut may leave between two
// flushes, under the models of PowerCutStates, read the same way. Every road
// is taken: in place on a file system that drops a file's front in one step,
// one that frees it, moves the data and sets the size after, one that
// cannot; and the rename, done or refused. Beside them, a step that fails.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "mountlist/mount_file.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/in_place_file.h"
#include "platform/renaming_file.h"
#include "tests/testutil/cut_steps.h"

namespace {

using mountlist_test::CutFile;
using mountlist_test::CutFolder;
using mountlist_test::CuttingInPlaceSteps;
using mountlist_test::CuttingRenamingSteps;
using mountlist_test::Drop;
using mountlist_test::Persistence;
using mountlist_test::PowerCutStates;
using mountlist_test::SaveCut;
using mountlist_test::StepBudget;

constexpr size_t kPage = 64;

// A file system whose only file is the mount file with the given bytes.
class BytesFileSystem : public platform::FileSystem {
 public:
  explicit BytesFileSystem(std::string bytes) : bytes_(std::move(bytes)) {}

  std::unique_ptr<platform::ReadableFile> OpenForReading(const std::string&) override {
    class Bytes : public platform::ReadableFile {
     public:
      explicit Bytes(const std::string& bytes) : bytes_(bytes) {}
      size_t Read(char* buf, size_t n) override {
        n = std::min(n, bytes_.size() - at_);
        bytes_.copy(buf, n, at_);
        at_ += n;
        return n;
      }
      void Close() override {}

     private:
      const std::string& bytes_;
      size_t at_ = 0;
    };
    return std::make_unique<Bytes>(bytes_);
  }
  std::unique_ptr<platform::WritableFile> OpenForReplacing(const std::string&,
                                                           const platform::DataEnding&) override {
    throw platform::EInOutError(platform::kAccessDenied);
  }
  std::string CurrentDirectory() override { return "/"; }
  void SetCurrentDirectory(const std::string&) override {}
  platform::NameList FindFiles(const std::string&) override { return {}; }

 private:
  std::string bytes_;
};

// What the build takes from the mount file `bytes`: the count line, then the
// non-empty name lines, each ended by "|".
std::string ReadAsTheBuildDoes(const std::string& bytes) {
  BytesFileSystem fs(bytes);
  mountlist::MountFileReader reader(fs);
  reader.Open();
  std::string read = reader.ReadText() + "|";
  while (!reader.AtEnd()) {
    std::string line = reader.ReadLine();
    if (!line.empty()) read += line + "|";
  }
  return read;
}

// A mount file of exactly `size` bytes (at least 6): a count line, then names
// of `letter` of 10 bytes with their line ends, as many as fit, and a last
// one of what is left.
std::string MountFileOfSize(size_t size, char letter) {
  std::string best;
  for (int n = 1;; ++n) {
    std::string bytes = std::to_string(n) + "\r\n";
    for (int i = 0; i < n - 1; ++i) bytes += letter + std::to_string(1000000 + i) + "\r\n";
    if (bytes.size() + 3 > size) break;
    best = bytes + std::string(size - bytes.size() - 2, letter) + "\r\n";
  }
  EXPECT_EQ(best.size(), size);
  return best;
}

// The old files: of sizes around one and two pages, and some that hold a
// mark before their end, as a shortened save killed before its truncate
// leaves them.
std::vector<std::string> OldFiles() {
  std::vector<std::string> files = {"0\r\n"};
  for (size_t size : {kPage - 1, kPage, kPage + 1, 2 * kPage - 1, 2 * kPage, 2 * kPage + 1}) {
    files.push_back(MountFileOfSize(size, 'o'));
  }
  files.push_back(MountFileOfSize(kPage - 10, 'o') + mountlist::kEndOfDataMark +
                  std::string(kPage + 20, 'x'));
  files.push_back(MountFileOfSize(kPage + 10, 'o') + mountlist::kEndOfDataMark +
                  std::string(kPage, 'x'));
  return files;
}

std::vector<std::string> NewFiles() {
  std::vector<std::string> files = {"0\r\n"};
  for (size_t size :
       {size_t{12}, kPage - 1, kPage, kPage + 1, 2 * kPage - 1, 2 * kPage, 2 * kPage + 1}) {
    files.push_back(MountFileOfSize(size, 'n'));
  }
  return files;
}

// A mount file of `count` names of `length` letters and their number, as
// mod managers' folders hold them.
std::string NamesFile(int count, size_t length, char letter) {
  std::string bytes = std::to_string(count) + "\r\n";
  for (int i = 0; i < count; ++i)
    bytes += std::string(length, letter) + std::to_string(i) + ".kel\r\n";
  return bytes;
}

struct PowerCutList {
  const char* what;
  std::string bytes;
};

// The lists of the power cuts, with real pages of 4,096 bytes.
std::vector<PowerCutList> PowerCutLists(char letter) {
  return {{"3 names", NamesFile(3, 20, letter)},
          {"a sector", MountFileOfSize(512, letter)},
          {"a page", MountFileOfSize(4096, letter)},
          {"a page and a byte", MountFileOfSize(4097, letter)},
          {"two pages", MountFileOfSize(8192, letter)},
          {"1,000 names", NamesFile(1000, 60, letter)},
          {"1,200 names", NamesFile(1200, 60, letter)}};
}

constexpr size_t kDiskPage = 4096;
constexpr size_t kSector = 512;

// The length of the data a reader takes from `bytes`: up to the first mark.
size_t DataLength(const std::string& bytes) {
  return std::min(bytes.find(mountlist::kEndOfDataMark), bytes.size());
}

// Where a tear cannot be ruled out: the old data's last line end (the CR of
// their last CR LF) lies past the first page, the new content exceeds a page,
// and the file system cannot drop a file's front.
bool MayTear(const std::string& old_bytes, const std::string& new_bytes, Drop drop,
             size_t page = kPage) {
  return drop == Drop::kCannot && DataLength(old_bytes) > page + 1 && new_bytes.size() > page;
}

struct Tally {
  int cuts = 0;
  int torn = 0;
  std::string first_torn;
};

// Checks what the file reads as after one cut; counts it torn when neither.
void Check(const std::string& what, const std::string& bytes, const std::string& old_bytes,
           const std::string& new_bytes, Tally& tally) {
  const std::string read = ReadAsTheBuildDoes(bytes);
  if (read == ReadAsTheBuildDoes(old_bytes) || read == ReadAsTheBuildDoes(new_bytes)) return;
  if (tally.torn++ == 0) tally.first_torn = what + ": reads \"" + read + "\"";
}

// Saves `new_bytes` over `old_bytes` in place, cut after 0, 1, 2... steps
// until the save runs to its end.
Tally CutInPlaceSaves(const std::string& old_bytes, const std::string& new_bytes, Drop drop,
                      size_t page = kPage) {
  Tally tally;
  for (int steps = 0;; ++steps) {
    CutFile file{old_bytes, old_bytes, {}};
    StepBudget budget(steps);
    {
      platform::InPlaceFile in_place(
          std::make_unique<CuttingInPlaceSteps>(file, budget, page, drop), old_bytes, page,
          mountlist::kMountFileEnding);
      in_place.Write(new_bytes.data(), new_bytes.size());
      try {
        in_place.Commit();
      } catch (const SaveCut&) {
      }
    }
    if (!budget.cut()) {
      EXPECT_EQ(file.now, new_bytes) << "the save's end";
      EXPECT_EQ(file.synced, new_bytes) << "the save's end, on stable storage";
      return tally;
    }
    ++tally.cuts;
    const std::string at = "cut after " + std::to_string(steps) + " steps";
    Check(at + ", killed", file.now, old_bytes, new_bytes, tally);
    Check(at + ", power cut", file.synced, old_bytes, new_bytes, tally);
  }
}

std::string CaseName(const std::string& old_bytes, const std::string& new_bytes) {
  return "old " + std::to_string(old_bytes.size()) + " bytes (data " +
         std::to_string(DataLength(old_bytes)) + "), new " + std::to_string(new_bytes.size());
}

TEST(CutSaveTest, InPlaceReadsAsTheOldListOrTheNewOneAfterEveryStep) {
  struct Road {
    const char* what;
    Drop drop;
  };
  int torn_where_admitted = 0;
  for (const Road& road : {Road{"dropping the front in one step", Drop::kInOneStep},
                           Road{"dropping the front, then setting the size", Drop::kThenResize},
                           Road{"unable to drop the front", Drop::kCannot}}) {
    for (const std::string& old_bytes : OldFiles()) {
      for (const std::string& new_bytes : NewFiles()) {
        const Tally tally = CutInPlaceSaves(old_bytes, new_bytes, road.drop);
        const std::string what = std::string(road.what) + ", " + CaseName(old_bytes, new_bytes);
        EXPECT_GT(tally.cuts, 0) << what;
        if (MayTear(old_bytes, new_bytes, road.drop)) {
          torn_where_admitted += tally.torn;
        } else {
          EXPECT_EQ(tally.torn, 0) << what << ", " << tally.first_torn;
        }
      }
    }
    // And the power cuts' lists, at the real page size.
    for (const PowerCutList& old_list : PowerCutLists('o')) {
      for (const PowerCutList& new_list : PowerCutLists('n')) {
        const Tally tally = CutInPlaceSaves(old_list.bytes, new_list.bytes, road.drop, kDiskPage);
        const std::string what = std::string(road.what) + ", " + old_list.what + " -> " +
                                 new_list.what + " at " + std::to_string(kDiskPage);
        if (MayTear(old_list.bytes, new_list.bytes, road.drop, kDiskPage)) {
          torn_where_admitted += tally.torn;
        } else {
          EXPECT_EQ(tally.torn, 0) << what << ", " << tally.first_torn;
        }
      }
    }
  }
  // Said so in the README: there, one write of several pages can stop
  // between two; and the double shows it.
  EXPECT_GT(torn_where_admitted, 0);
}

struct PowerCutCount {
  int states = 0;
  int bad = 0;
  int front_freed = 0;  // bad: the new list behind NUL bytes at the front of its count line
  std::string first_bad;
};

// Steps on a file system that says it drops a front, then refuses to.
class DropRefused : public CuttingInPlaceSteps {
 public:
  DropRefused(CutFile& file, StepBudget& budget)
      : CuttingInPlaceSteps(file, budget, kDiskPage, Drop::kCannot) {}
  uint64_t DropUnit() override { return kDiskPage; }
  bool DropFront(uint64_t) override { return false; }
  bool DropIsOneStepOnDisk() override { return true; }
};

// Every state a power cut may leave while `new_bytes` are saved in place
// over `old_bytes`, read by the mount file's rules; where `drop_refused`, on
// DropRefused.
PowerCutCount PowerCuts(const std::string& old_bytes, const std::string& new_bytes,
                        Persistence persistence, Drop drop, bool drop_refused = false) {
  CutFile file{old_bytes, old_bytes, {}};
  StepBudget budget(-1);
  {
    std::unique_ptr<platform::InPlaceSteps> steps;
    if (drop_refused) {
      steps = std::make_unique<DropRefused>(file, budget);
    } else {
      steps = std::make_unique<CuttingInPlaceSteps>(file, budget, kDiskPage, drop);
    }
    platform::InPlaceFile in_place(std::move(steps), old_bytes, kDiskPage,
                                   mountlist::kMountFileEnding);
    in_place.Write(new_bytes.data(), new_bytes.size());
    in_place.Commit();
  }
  EXPECT_EQ(file.now, new_bytes) << "the save's end";
  const std::string old_read = ReadAsTheBuildDoes(old_bytes);
  const std::string new_read = ReadAsTheBuildDoes(new_bytes);
  PowerCutCount count;
  PowerCutStates(old_bytes, file.changes, persistence, drop, [&](const std::string& bytes) {
    ++count.states;
    const std::string read = ReadAsTheBuildDoes(bytes);
    if (read == old_read || read == new_read) return;
    ++count.bad;
    const size_t nul_run = bytes.find_first_not_of('\0');
    if (nul_run > 0 && nul_run != std::string::npos &&
        ReadAsTheBuildDoes(bytes.substr(nul_run)) == new_read) {
      ++count.front_freed;
    }
    if (count.first_bad.empty()) {
      count.first_bad =
          "reads \"" + read.substr(0, 120) + "\"..., " + std::to_string(bytes.size()) + " bytes";
    }
  });
  return count;
}

// Power cuts on the in-place road, with every list of PowerCutLists over
// every other: on ext4 every state reads as the old list or the new one,
// under each model, torn sectors included; on XFS too, but for XFS's freed
// front; where no front can be dropped, where the old data end within the
// first page or the new list fits in it. With torn sectors, on XFS and
// without a drop, also where the old list or the new one fits in the first
// sector; elsewhere they are counted. KELINI_POWER_CUT_TABLE=1 prints every
// case's counts.
TEST(CutSaveTest, InPlaceReadsAsTheOldListOrTheNewOneAfterAPowerCut) {
  struct Road {
    const char* what;
    Drop drop;
  };
  struct Model {
    const char* what;
    Persistence persistence;
  };
  const bool print_cases = std::getenv("KELINI_POWER_CUT_TABLE") != nullptr;
  const std::vector<PowerCutList> olds = PowerCutLists('o'), news = PowerCutLists('n');
  int torn_where_admitted = 0, torn_sectors = 0;
  for (const Road& road : {Road{"ext4", Drop::kInOneStep}, Road{"XFS", Drop::kThenResize},
                           Road{"no drop", Drop::kCannot}}) {
    for (const Model& model :
         {Model{"ordered-4k", Persistence::kOrdered4k}, Model{"weak-4k", Persistence::kWeak4k},
          Model{"weak-512", Persistence::kWeak512}}) {
      int states = 0, bad = 0, bad_cases = 0, freed = 0;
      for (const PowerCutList& old_list : olds) {
        for (const PowerCutList& new_list : news) {
          const PowerCutCount count =
              PowerCuts(old_list.bytes, new_list.bytes, model.persistence, road.drop);
          const std::string what = std::string(road.what) + ", " + model.what + ", " +
                                   old_list.what + " -> " + new_list.what;
          if (print_cases) {
            std::printf("%-8s %-10s %-18s -> %-18s %6d states %6d bad\n", road.what, model.what,
                        old_list.what, new_list.what, count.states, count.bad);
          }
          states += count.states;
          bad += count.bad;
          freed += count.front_freed;
          bad_cases += count.bad > 0;
          // A torn sector can tear the one write of the first page where the
          // old list reaches past the first sector and the new one too.
          if (model.persistence == Persistence::kWeak512 && road.drop != Drop::kInOneStep &&
              DataLength(old_list.bytes) > kSector && new_list.bytes.size() > kSector) {
            torn_sectors += count.bad;
          } else if (road.drop == Drop::kCannot &&
                     MayTear(old_list.bytes, new_list.bytes, Drop::kCannot, kDiskPage)) {
            torn_where_admitted += count.bad;
          } else if (road.drop == Drop::kThenResize) {
            EXPECT_EQ(count.bad, count.front_freed) << what << ", " << count.first_bad;
          } else {
            EXPECT_EQ(count.bad, 0) << what << ", " << count.first_bad;
          }
        }
      }
      std::printf(
          "%-8s %-10s %7d states, %6d bad (%d of them the freed front) in %2d of %zu cases\n",
          road.what, model.what, states, bad, freed, bad_cases, olds.size() * news.size());
    }
  }
  // Said so in the README: without a drop, two lists larger than a page can
  // tear, and so can torn sectors.
  EXPECT_GT(torn_where_admitted, 0);
  EXPECT_GT(torn_sectors, 0);
}

// A file system that refuses the drop once the new list lies behind the old
// one: the save goes on by the road without a drop, as whole as that road.
TEST(CutSaveTest, InPlaceSaveGoesOnWhereTheDropIsRefused) {
  for (const PowerCutList& old_list : PowerCutLists('o')) {
    for (const PowerCutList& new_list : PowerCutLists('n')) {
      const PowerCutCount count = PowerCuts(old_list.bytes, new_list.bytes, Persistence::kWeak4k,
                                            Drop::kCannot, /*drop_refused=*/true);
      if (MayTear(old_list.bytes, new_list.bytes, Drop::kCannot, kDiskPage)) continue;
      EXPECT_EQ(count.bad, 0) << old_list.what << " -> " << new_list.what << ", "
                              << count.first_bad;
    }
  }
}

// A step that fails, whichever it is, leaves the old bytes: the save puts
// them back.
TEST(CutSaveTest, InPlaceSaveWhoseStepFailsLeavesTheOldBytes) {
  for (Drop drop : {Drop::kInOneStep, Drop::kThenResize, Drop::kCannot}) {
    for (const PowerCutList& old_list : PowerCutLists('o')) {
      for (const PowerCutList& new_list : PowerCutLists('n')) {
        for (int steps = 0;; ++steps) {
          CutFile file{old_list.bytes, old_list.bytes, {}};
          StepBudget budget(steps, /*fails=*/true);
          bool failed = false;
          {
            platform::InPlaceFile in_place(
                std::make_unique<CuttingInPlaceSteps>(file, budget, kDiskPage, drop),
                old_list.bytes, kDiskPage, mountlist::kMountFileEnding);
            in_place.Write(new_list.bytes.data(), new_list.bytes.size());
            try {
              in_place.Commit();
            } catch (const platform::EInOutError&) {
              failed = true;
            }
          }
          if (!failed) {
            EXPECT_EQ(file.now, new_list.bytes);
            break;
          }
          ASSERT_EQ(file.now, old_list.bytes)
              << old_list.what << " -> " << new_list.what << ", step " << steps << " failed";
        }
      }
    }
  }
}

// Only the bytes that change are written: none for the same list, one run
// for one changed name.
TEST(CutSaveTest, InPlaceWritesOnlyTheBytesThatChange) {
  const std::string old_bytes = NamesFile(1000, 60, 'o');
  std::string changed = old_bytes;
  const size_t name_at = changed.find("o500.kel");
  changed.replace(name_at, 4, "m500");
  for (const std::string& same : {MountFileOfSize(kDiskPage + 1, 'o'), old_bytes}) {
    CutFile file{same, same, {}};
    StepBudget budget(-1);
    platform::InPlaceFile in_place(
        std::make_unique<CuttingInPlaceSteps>(file, budget, kDiskPage, Drop::kInOneStep), same,
        kDiskPage, mountlist::kMountFileEnding);
    in_place.Write(same.data(), same.size());
    in_place.Commit();
    for (const mountlist_test::FileChange& change : file.changes) {
      EXPECT_EQ(change.kind, mountlist_test::FileChange::kFlush) << same.size() << " bytes";
    }
  }
  for (const std::string& new_bytes : {old_bytes, changed}) {
    CutFile file{old_bytes, old_bytes, {}};
    StepBudget budget(-1);
    platform::InPlaceFile in_place(
        std::make_unique<CuttingInPlaceSteps>(file, budget, kDiskPage, Drop::kCannot), old_bytes,
        kDiskPage, mountlist::kMountFileEnding);
    in_place.Write(new_bytes.data(), new_bytes.size());
    in_place.Commit();
    EXPECT_EQ(file.now, new_bytes);
    std::vector<std::pair<uint64_t, std::string>> writes;
    for (const mountlist_test::FileChange& change : file.changes) {
      if (change.kind == mountlist_test::FileChange::kWrite)
        writes.push_back({change.at, change.bytes});
    }
    if (new_bytes == old_bytes) {
      EXPECT_TRUE(writes.empty());
    } else {
      ASSERT_EQ(writes.size(), 1u);
      EXPECT_EQ(writes[0].first, name_at);
      EXPECT_EQ(writes[0].second, "m");
    }
  }
}

// The rename road, cut after each step; where the rename is refused, the
// save goes on in place.
Tally CutRenamingSaves(const std::string& old_bytes, const std::string& new_bytes, bool refused) {
  Tally tally;
  for (int steps = 0;; ++steps) {
    CutFolder folder;
    folder.file = CutFile{old_bytes, old_bytes, {}};
    StepBudget budget(steps);
    {
      platform::RenamingFile renaming(
          std::make_unique<CuttingRenamingSteps>(folder, budget, kPage, refused));
      try {
        // Written in two parts, as the writer writes its blocks.
        const size_t half = new_bytes.size() / 2;
        renaming.Write(new_bytes.data(), half);
        renaming.Write(new_bytes.data() + half, new_bytes.size() - half);
        renaming.Commit();
      } catch (const SaveCut&) {
      }
    }
    const std::string now = folder.renamed ? folder.temporary.now : folder.file.now;
    if (!budget.cut()) {
      EXPECT_EQ(now, new_bytes) << "the save's end";
      EXPECT_EQ(folder.AfterPowerCut(false), new_bytes) << "the save's end, on stable storage";
      EXPECT_FALSE(folder.temporary_exists) << "the temporary file is gone";
      return tally;
    }
    ++tally.cuts;
    const std::string at = "cut after " + std::to_string(steps) + " steps";
    Check(at + ", killed", now, old_bytes, new_bytes, tally);
    for (bool reached : {false, true}) {
      Check(at + ", power cut", folder.AfterPowerCut(reached), old_bytes, new_bytes, tally);
    }
  }
}

TEST(CutSaveTest, RenameReadsAsTheOldListOrTheNewOneAfterEveryStep) {
  for (bool refused : {false, true}) {
    for (const std::string& old_bytes : OldFiles()) {
      for (const std::string& new_bytes : NewFiles()) {
        const Tally tally = CutRenamingSaves(old_bytes, new_bytes, refused);
        const std::string what = std::string(refused ? "rename refused, " : "renamed, ") +
                                 CaseName(old_bytes, new_bytes);
        if (refused && MayTear(old_bytes, new_bytes, Drop::kCannot)) continue;
        EXPECT_EQ(tally.torn, 0) << what << ", " << tally.first_torn;
      }
    }
  }
}

// Once the rename is done the file holds the new list: a failure to flush
// the folder after it does not make the save a failed one.
TEST(CutSaveTest, AFailedFlushOfTheFolderAfterTheRenameIsNoFailedSave) {
  class FolderFlushFails : public CuttingRenamingSteps {
   public:
    using CuttingRenamingSteps::CuttingRenamingSteps;
    void SyncFolder() override { throw platform::EInOutError(platform::kIoDevice); }
  };
  CutFolder folder;
  folder.file = CutFile{"1\r\nold.kel\r\n", "1\r\nold.kel\r\n", {}};
  StepBudget budget(-1);
  platform::RenamingFile renaming(std::make_unique<FolderFlushFails>(folder, budget, kPage, false));
  renaming.Write("0\r\n", 3);
  EXPECT_NO_THROW(renaming.Commit());
  EXPECT_TRUE(folder.renamed);
  EXPECT_EQ(folder.temporary.now, "0\r\n");
}

}  // namespace

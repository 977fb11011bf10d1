// SPDX-License-Identifier: MIT
// Saves killed at random moments, on real files. After every kill the mount
// file must read, as the build reads it, as the old list or the new one, and
// at most one temporary file of a killed save may lie in the folder until the
// next save. KELINI_KILLS sets the number of kills per case (default 100).
// Each road runs in the test's folder ($TMPDIR) and, as root, on a fresh
// ext4, XFS, btrfs, tmpfs, NTFS (ntfs-3g) and exFAT (exfat-fuse) file system.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "mountlist/mount_file.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/linux/replacing_file_linux.h"
#include "tests/testutil/scratch_file_system.h"
#include "tests/testutil/temp_folder.h"

namespace {

using mountlist::MountFileReader;
using mountlist::MountFileWriter;
using mountlist_test::FileSystemKind;
using mountlist_test::ScratchFileSystem;
using mountlist_test::TempFolder;
using Names = std::vector<std::string>;

// The file system, but that every save asks for the in-place road (the road's
// hook for tests): the way to it on a file system without hard links.
class InPlaceAskingFileSystem : public platform::FileSystem {
 public:
  std::unique_ptr<platform::ReadableFile> OpenForReading(const std::string& name) override {
    return base_.OpenForReading(name);
  }
  std::unique_ptr<platform::WritableFile> OpenForReplacing(
      const std::string& name, const platform::DataEnding& ending) override {
    return platform::posix::OpenReplacement(name, ending, CurrentDirectory(),
                                            /*in_place_asked=*/true);
  }
  std::string CurrentDirectory() override { return base_.CurrentDirectory(); }
  void SetCurrentDirectory(const std::string& dir) override { base_.SetCurrentDirectory(dir); }
  platform::NameList FindFiles(const std::string& mask) override { return base_.FindFiles(mask); }

 private:
  platform::FileSystem& base_ = platform::FileSystem::Default();
};

Names MakeNames(int count, size_t length, char letter) {
  Names names;
  for (int i = 0; i < count; ++i) {
    names.push_back(std::string(length, letter) + std::to_string(i) + ".kel");
  }
  return names;
}

// Names whose mount file is exactly `size` bytes.
Names NamesFilling(size_t size, char letter) {
  const int count = static_cast<int>(size / 64);
  const size_t names_bytes = size - std::to_string(count).size() - 2;
  Names names;
  for (int i = 0; i < count; ++i) {
    const size_t length = names_bytes / count - 2 + (static_cast<size_t>(i) < names_bytes % count);
    std::string name = std::to_string(i) + ".kel";
    names.push_back(std::string(length - name.size(), letter) + name);
  }
  return names;
}

void Save(const Names& names, platform::FileSystem& fs = platform::FileSystem::Default()) {
  MountFileWriter writer(fs);
  writer.Open();
  writer.WriteNumberLine(static_cast<int32_t>(names.size()));
  for (const std::string& name : names) writer.WriteTextLine(name);
  writer.Close();
}

// The names the build takes from the mount file (its non-empty name lines),
// or nothing when it cannot be read.
std::optional<Names> ReadNames() {
  try {
    MountFileReader reader;
    reader.Open();
    reader.ReadText();
    Names names;
    while (!reader.AtEnd()) {
      std::string line = reader.ReadLine();
      if (!line.empty()) names.push_back(line);
    }
    return names;
  } catch (const platform::EInOutError&) {
    return std::nullopt;
  }
}

// The temporary files of saves in the current directory.
int CountLeftovers() {
  DIR* dir = ::opendir(".");
  int count = 0;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.starts_with(".kel.ini.") && name.ends_with(".tmp")) ++count;
  }
  ::closedir(dir);
  return count;
}

int KillsPerCase() {
  const char* kills = std::getenv("KELINI_KILLS");
  return kills != nullptr && std::atoi(kills) > 0 ? std::atoi(kills) : 100;
}

struct Outcome {
  int whole = 0;           // kills after which the file read as one of the lists
  int torn = 0;            // kills after which it read as neither
  int most_leftovers = 0;  // temporary files after a kill, at the most
};

// Kills, again and again at a random moment, a child that saves `a` and `b`
// in turn through `fs` in the current directory.
Outcome KillSaves(const Names& a, const Names& b, platform::FileSystem& fs, int kills) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay_us(0, 2000);
  Outcome outcome;
  for (int i = 0; i < kills; ++i) {
    pid_t child = ::fork();
    if (child == 0) {
      try {
        for (;;) {
          Save(a, fs);
          Save(b, fs);
        }
      } catch (const std::exception& error) {
        std::cerr << "the save failed: " << error.what() << "\n";
        ::_exit(1);
      }
    }
    ::usleep(static_cast<useconds_t>(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: " << status;
    std::optional<Names> names = ReadNames();
    if (names == a || names == b) {
      ++outcome.whole;
    } else {
      ++outcome.torn;
      std::cerr << "torn: " << (names ? std::to_string(names->size()) : std::string("unreadable"))
                << " " << mountlist_test::ReadBytes("kel.ini").value_or("?").substr(0, 80) << "\n";
    }
    outcome.most_leftovers = std::max(outcome.most_leftovers, CountLeftovers());
  }
  return outcome;
}

void RecordOutcome(const std::string& what, const Outcome& outcome) {
  testing::Test::RecordProperty(what + " whole", outcome.whole);
  testing::Test::RecordProperty(what + " torn", outcome.torn);
  testing::Test::RecordProperty(what + " most leftovers", outcome.most_leftovers);
  std::cout << what << ": " << outcome.whole + outcome.torn << " kills, " << outcome.torn
            << " torn, at most " << outcome.most_leftovers << " leftover(s)\n";
}

struct Case {
  const char* what;
  Names a, b;
  bool both_large;  // both lists' files exceed a page
};

std::vector<Case> Cases() {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const Names small = MakeNames(3, 20, 's'), smaller = MakeNames(1, 8, 't');
  const Names large = MakeNames(1000, 60, 'l'), larger = MakeNames(1200, 60, 'm');
  return {{"small lists", small, smaller, false},
          {"a small list and a large one", smaller, large, false},
          {"a list of exactly a page and one of two", NamesFilling(page, 'p'),
           NamesFilling(2 * page, 'q'), false},
          {"two large lists", large, larger, true}};
}

// Whether the README calls the in-place road whole for case `c` on the
// current directory's file system: for every case on those that drop a
// file's front in one step (ext4, XFS); for none on btrfs, where a kill
// during a write that makes the file longer was seen to leave the longer
// size with NUL bytes in place of the data; elsewhere where either list
// fits in a page.
bool InPlaceWhole(const Case& c) {
  struct statfs fs;
  if (::statfs(".", &fs) != 0) return false;
  constexpr unsigned long kExt4 = 0xEF53, kXfs = 0x58465342, kBtrfs = 0x9123683E;
  const unsigned long type = static_cast<unsigned long>(fs.f_type);
  if (type == kExt4 || type == kXfs) return true;
  return type != kBtrfs && !c.both_large;
}

// Kills saves of every case on one road in the current directory: renamed,
// or in place, reached by a second name for the file (a hard link) where the
// file system has them and by the road's hook for tests where it has not.
// Checks that the road was the one meant (in place the file stays the one
// file, under both names) and that nothing the README calls whole was torn.
void KillEveryCase(const std::string& where, bool in_place) {
  InPlaceAskingFileSystem asking;
  for (const Case& c : Cases()) {
    Save(c.b);
    const bool linked = in_place && ::link("kel.ini", "linked.ini") == 0;
    platform::FileSystem& fs = in_place && !linked ? asking : platform::FileSystem::Default();
    struct stat before, after;
    ASSERT_EQ(::stat("kel.ini", &before), 0);
    Outcome outcome = KillSaves(c.a, c.b, fs, KillsPerCase());
    const std::string road = !in_place ? "renamed"
                             : linked  ? "in place (hard link)"
                                       : "in place (asked)";
    RecordOutcome(where + ", " + road + ", " + c.what, outcome);
    // One save let run to its end.
    Save(c.a, fs);
    ASSERT_EQ(::stat("kel.ini", &after), 0);
    if (in_place) {
      EXPECT_EQ(after.st_ino, before.st_ino) << where << ", " << c.what << ": not saved in place";
      if (linked) {
        EXPECT_EQ(mountlist_test::ReadBytes("linked.ini"), mountlist_test::ReadBytes("kel.ini"))
            << where << ", " << c.what;
      }
    }
    EXPECT_EQ(ReadNames(), c.a) << where << ", " << c.what;
    if (!in_place || InPlaceWhole(c)) {
      EXPECT_EQ(outcome.torn, 0) << where << ", " << road << ", " << c.what;
    }
    if (in_place) {
      EXPECT_EQ(outcome.most_leftovers, 0) << where << ", " << c.what;
    } else {
      EXPECT_LE(outcome.most_leftovers, 1) << where << ", " << c.what;
    }
    EXPECT_EQ(CountLeftovers(), 0) << where << ", " << c.what;
    ::unlink("linked.ini");
  }
}

class KilledSaveTest : public testing::Test {
 protected:
  TempFolder folder_;
};

// A file of two names is written over in place.
TEST_F(KilledSaveTest, InPlaceSaveReadsAsTheOldListOrTheNewOne) {
  KillEveryCase("the test's folder", true);
}

// A file of one name gets a temporary file renamed over it; each save
// removes what killed saves left.
TEST_F(KilledSaveTest, RenamingSaveReadsAsTheOldListOrTheNewOneAndLeavesOneTemporaryFile) {
  KillEveryCase("the test's folder", false);
}

// Both roads on a fresh file system of each kind; skips, with the reason,
// where it cannot be made (not root, or its tools missing).
class KilledSaveOnEachFileSystemTest : public testing::TestWithParam<FileSystemKind> {
 protected:
  TempFolder folder_;
};

TEST_P(KilledSaveOnEachFileSystemTest, BothRoadsReadAsTheOldListOrTheNewOne) {
  const char* name = mountlist_test::FileSystemName(GetParam());
  ScratchFileSystem scratch(GetParam(), "scratch");
  if (!scratch.skip_reason().empty()) GTEST_SKIP() << scratch.skip_reason();
  ASSERT_EQ(::chdir(scratch.path().c_str()), 0);
  KillEveryCase(name, true);
  KillEveryCase(name, false);
  ASSERT_EQ(::chdir(folder_.path().c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, KilledSaveOnEachFileSystemTest,
                         testing::ValuesIn(mountlist_test::AllFileSystemKinds()),
                         [](const testing::TestParamInfo<FileSystemKind>& info) {
                           return std::string(mountlist_test::FileSystemName(info.param));
                         });

}  // namespace

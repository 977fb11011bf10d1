// SPDX-License-Identifier: MIT
// Saves killed at random moments, on real files. After every kill the mount
// file must read, as the build reads it, as the old list or the new one, and
// at most one temporary file of a killed save may lie in the folder until the
// next save. KELINI_KILLS sets the number of kills per case (default 100).
#include <dirent.h>
#include <grp.h>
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
#include "tests/testutil/temp_folder.h"

namespace {

using mountlist::MountFileReader;
using mountlist::MountFileWriter;
using mountlist_test::TempFolder;
using Names = std::vector<std::string>;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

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

void Save(const Names& names) {
  MountFileWriter writer;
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
// in turn in the current directory, as the unprivileged user when
// `unprivileged` and the test runs as root.
Outcome KillSaves(const Names& a, const Names& b, bool unprivileged, int kills) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay_us(0, 2000);
  Outcome outcome;
  for (int i = 0; i < kills; ++i) {
    pid_t child = ::fork();
    if (child == 0) {
      if (unprivileged && ::geteuid() == 0 &&
          (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0)) {
        ::_exit(99);
      }
      try {
        for (;;) {
          Save(a);
          Save(b);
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

// Whether the README calls the in-place road whole on the current
// directory's file system where both lists exceed a page: on those that drop
// a file's front in one step (ext4, XFS).
bool InPlaceWholeForLargeLists() {
  struct statfs fs;
  if (::statfs(".", &fs) != 0) return false;
  constexpr unsigned long kExt4 = 0xEF53, kXfs = 0x58465342;
  const unsigned long type = static_cast<unsigned long>(fs.f_type);
  return type == kExt4 || type == kXfs;
}

class KilledSaveTest : public testing::Test {
 protected:
  TempFolder folder_;
};

// Where the folder refuses new files, the file is written over in place.
TEST_F(KilledSaveTest, InPlaceSaveReadsAsTheOldListOrTheNewOne) {
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir("game", 0755), 0);
  ASSERT_EQ(::chdir("game"), 0);
  for (const Case& c : Cases()) {
    Save(c.b);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown("kel.ini", kNobody, kNogroup), 0);
    } else {
      ASSERT_EQ(::chmod(".", 0555), 0);
    }
    Outcome outcome = KillSaves(c.a, c.b, true, KillsPerCase());
    RecordOutcome(std::string("in place, ") + c.what, outcome);
    if (!c.both_large || InPlaceWholeForLargeLists()) {
      EXPECT_EQ(outcome.torn, 0) << c.what;
    }
    EXPECT_EQ(outcome.most_leftovers, 0) << c.what;
    ::chmod(".", 0755);
  }
}

// Elsewhere the new content goes to a temporary file renamed over the old one;
// each save removes what killed saves left.
TEST_F(KilledSaveTest, RenamingSaveReadsAsTheOldListOrTheNewOneAndLeavesOneTemporaryFile) {
  for (const Case& c : Cases()) {
    Save(c.b);
    Outcome outcome = KillSaves(c.a, c.b, false, KillsPerCase());
    RecordOutcome(std::string("renamed, ") + c.what, outcome);
    EXPECT_EQ(outcome.torn, 0) << c.what;
    EXPECT_LE(outcome.most_leftovers, 1) << c.what;
    Save(c.a);
    EXPECT_EQ(CountLeftovers(), 0) << c.what;
  }
}

}  // namespace

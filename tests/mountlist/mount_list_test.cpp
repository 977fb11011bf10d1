// SPDX-License-Identifier: MIT
// Building the mount list from the mount file and the folder, and saving it,
// on real files in a fresh folder.
#include "mountlist/mount_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/exception.h"
#include "tests/testutil/fault_injection_file_system.h"
#include "tests/testutil/temp_folder.h"
#include "tests/testutil/vector_mount_list.h"

namespace {

using mountlist::BuildMountList;
using mountlist::FixedPackageNames;
using mountlist::FolderPackageNames;
using mountlist::NamesMatch;
using mountlist::StringSink;
using mountlist::VectorMountList;
using mountlist_test::FolderHoldsEach;
using mountlist_test::ReadBytes;
using mountlist_test::TempFolder;
using mountlist_test::WriteBytes;
using Entries = std::vector<VectorMountList::Entry>;

// NamesMatch folds only a to z: the pairs 0xE4 and 0xC4, "[" and "{", and "@" and "`" each differ
// by the same 0x20 bit as a letter and its capital, yet must not match. The NUL rows give an
// explicit length, since a plain literal would end at the NUL, and they check that comparing goes
// on past it.
TEST(NamesMatchTest, FoldsOnlyAToZ) {
  struct Case {
    std::string a, b;
    bool match;
  };
  for (const Case& c :
       {Case{"readme.kel", "README.KEL", true}, Case{"a.kel ", "a.kel", false},
        Case{"\xE4.kel", "\xC4.kel", false}, Case{"", "", true}, Case{"[.kel", "{.kel", false},
        Case{"@", "`", false}, Case{std::string("a\0b", 3), std::string("A\0B", 3), true},
        Case{std::string("a\0b", 3), "a", false}}) {
    EXPECT_EQ(NamesMatch(c.a, c.b), c.match) << c.a << " / " << c.b;
  }
}

// Package names that count how often they were read.
class CountingNames : public FixedPackageNames {
 public:
  using FixedPackageNames::FixedPackageNames;
  // Counts the call before passing it on, so a test can tell that a build stopped before the scan
  // (0 reads) or that a second build did not scan again (still 1).
  std::shared_ptr<const platform::NameList> Names() override {
    ++reads;
    return FixedPackageNames::Names();
  }
  int reads = 0;
};

// A list that refuses entries beyond a limit, as a full list box does.
class LimitedList : public VectorMountList {
 public:
  explicit LimitedList(int limit) : limit_(limit) {}
  // The check comes before the base class adds anything, so a refused entry leaves the list as it
  // was. With a limit of 2, the third Append throws and two entries stay.
  int Append(std::string_view text) override {
    if (Count() == limit_) throw platform::EOutOfResources("Unable to insert a line");
    return VectorMountList::Append(text);
  }

 private:
  int limit_;
};

class MountListTest : public testing::Test {
 protected:
  // The tests name files relative to the current folder, so they rely on this member having made
  // its fresh folder the current one before the test body runs.
  TempFolder folder_;
  VectorMountList list_;
  StringSink label_;
  // Passed by reference to BuildMountList, which sets it to 1 once a build has gone through. After
  // a build that raised, it is still 0.
  int loaded_ = 0;
};

void Touch(const std::vector<std::string>& names) {
  for (const std::string& name : names) WriteBytes(name, "pkg");
}

// Names from the mount file come first, in file order and checked. Folder names that match none of
// them follow, sorted and unchecked. The label ends up as the number of entries, whatever the
// first line says: "5" above two names gives "2", and "abc" is still taken as the count line, not
// as a name.
TEST_F(MountListTest, BuildsEntriesAndCountFromFileAndFolder) {
  struct Case {
    std::string mount_file;
    std::vector<std::string> package_files;
    Entries entries;
    std::string label;
  };
  const std::string nul_line("a\0b", 3);
  const std::string long_line(5000, 'w');
  // In the first row b.kel is in both places and gives one checked entry, while c.kel is only in
  // the folder and is added unchecked, so the label is 3. Matching compares whole names: "a.kel "
  // with its blank does not cover a.kel. Names repeated in the file stay repeated, a line of
  // blanks is an entry, and an empty line is not.
  const Case cases[] = {
      {"2\r\na.kel\r\nb.kel\r\n",
       {"b.kel", "c.kel"},
       {{"a.kel", true}, {"b.kel", true}, {"c.kel", false}},
       "3"},
      {"1\r\nFoo.kel\r\n", {"FOO.KEL"}, {{"Foo.kel", true}}, "1"},
      {"1\r\na.kel \r\n", {"a.kel"}, {{"a.kel ", true}, {"a.kel", false}}, "2"},
      {"2\r\nx.kel\r\nx.kel\r\n", {"X.kel"}, {{"x.kel", true}, {"x.kel", true}}, "2"},
      {"1\r\n   \r\n\r\n", {}, {{"   ", true}}, "1"},
      {"",
       {"b.kel", "A.kel", "c.kel"},
       {{"A.kel", false}, {"b.kel", false}, {"c.kel", false}},
       "3"},
      {"abc\r\nq.kel\r\n", {}, {{"q.kel", true}}, "1"},
      {"5\r\na\r\nb\r\n", {}, {{"a", true}, {"b", true}}, "2"},
      {"1\r\n\xE4.kel\r\n", {"\xC4.kel"}, {{"\xE4.kel", true}, {"\xC4.kel", false}}, "2"},
      {"2\r\nnotes.txt\r\nsub\\x.kel\r\n", {}, {{"notes.txt", true}, {"sub\\x.kel", true}}, "2"},
      // Both spellings on disk: only the first in scan order is added.
      {"0\r\n", {"a.kel", "A.kel"}, {{"A.kel", false}}, "1"},
      // Entries are kept whole: NUL bytes and very long lines included.
      {"2\r\n" + nul_line + "\r\n" + long_line + "\r\n",
       {},
       {{nul_line, true}, {long_line, true}},
       "2"},
  };
  std::vector<std::string> skipped;
  for (const Case& c : cases) {
    TempFolder game;
    WriteBytes("kel.ini", c.mount_file);
    // The files must exist before FolderHoldsEach looks, because only the real folder shows
    // whether a.kel and A.kel can lie side by side.
    Touch(c.package_files);
    // A file system that ignores letter case cannot hold both spellings.
    if (!FolderHoldsEach(c.package_files)) {
      // Only this row is passed over. The test is marked as skipped after the loop, so the other
      // rows are still checked on such a file system.
      skipped.push_back(testing::PrintToString(c.mount_file));
      continue;
    }
    VectorMountList list;
    StringSink label;
    int loaded = 0;
    FolderPackageNames scan(game.path());
    BuildMountList(list, label, loaded, scan);
    EXPECT_EQ(list.entries(), c.entries) << testing::PrintToString(c.mount_file);
    EXPECT_EQ(label.text(), c.label);
    EXPECT_EQ(loaded, 1);
  }
  if (!skipped.empty()) {
    GTEST_SKIP() << "rows whose files this file system cannot hold side by side: "
                 << testing::PrintToString(skipped);
  }
}

TEST_F(MountListTest, FolderEntriesThatAreNotPackagesStayOut) {
  WriteBytes("kel.ini", "0\r\n");
  // Each name but x.KEL fails one condition: a leading dot, an ending that goes on past .kel, or
  // another ending. The folder made below has a fitting name but is no file.
  Touch({".hidden.kel", "x.KEL", "y.kelp", "notes.txt"});
  ASSERT_EQ(::mkdir("dir.kel", 0755), 0);
  FolderPackageNames scan(folder_.path());
  BuildMountList(list_, label_, loaded_, scan);
  EXPECT_EQ(list_.entries(), (Entries{{"x.KEL", false}}));
}

// Names that cannot be one line of the mount file (a CR, the end-of-data
// mark) never become entries: where the folder can hold them, they are left
// out of the list (Windows refuses such names).
TEST_F(MountListTest, FolderNamesThatCannotBeALineStayOut) {
  WriteBytes("kel.ini", "0\r\n");
  Touch({"a.kel", "z.kel"});
  std::vector<std::string> refused;
  // A hex escape takes in every hex digit that follows it, so a name added here must not have a
  // digit or a letter from a to f right after \x1a.
  for (const char* name : {"car\rriage.kel", "eof\x1amark.kel", "\r.kel", "\x1a.kel"}) {
    // Opened directly because a refusal is an expected outcome here: the name is noted and the
    // test goes on, to be marked as skipped only after the checks.
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) {
      refused.push_back(name);
    } else {
      std::fclose(file);
    }
  }
  FolderPackageNames scan(folder_.path());
  BuildMountList(list_, label_, loaded_, scan);
  EXPECT_EQ(list_.entries(), (Entries{{"a.kel", false}, {"z.kel", false}}));
  EXPECT_EQ(label_.text(), "2");
  if (!refused.empty()) {
    GTEST_SKIP() << "names this file system refuses: " << testing::PrintToString(refused);
  }
}

TEST_F(MountListTest, SecondBuildChangesNothing) {
  WriteBytes("kel.ini", "1\r\na.kel\r\n");
  CountingNames scan({"b.kel"});
  BuildMountList(list_, label_, loaded_, scan);
  ::unlink("kel.ini");
  // With the mount file gone, another read would raise an error, and with this text in place,
  // another update of the label would show. Together with the count of reads, they prove that the
  // second build returns without touching anything.
  label_.SetText("as shown");
  BuildMountList(list_, label_, loaded_, scan);
  EXPECT_EQ(list_.entries(), (Entries{{"a.kel", true}, {"b.kel", false}}));
  EXPECT_EQ(label_.text(), "as shown");
  EXPECT_EQ(scan.reads, 1);
}

TEST_F(MountListTest, MissingMountFileStopsBeforeAnything) {
  CountingNames scan({"b.kel"});
  try {
    BuildMountList(list_, label_, loaded_, scan);
    FAIL() << "no error raised";
  } catch (const platform::EInOutError& error) {
    EXPECT_EQ(error.Message(), "File not found");
  }
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(label_.text(), "");
  EXPECT_EQ(scan.reads, 0);
  EXPECT_EQ(loaded_, 0);
  // An empty listing shows that the failed build did not create the mount file it was looking for.
  EXPECT_EQ(mountlist_test::ListFolder(), "");
}

TEST_F(MountListTest, FailedReadKeepsLinesSoFarUncheckedAndReleasesTheFile) {
  // Name lines across two blocks; the second fetch fails.
  std::string bytes = "9\r\n";
  // This comes to 233 bytes: 3 for the count line, ten names of 11 bytes and ten of 12, line ends
  // included. A much shorter file might be fetched in one read, and the failure set for the second
  // would never come.
  for (int i = 0; i < 20; ++i) bytes += "name" + std::to_string(i) + ".kel\r\n";
  WriteBytes("kel.ini", bytes);
  mountlist_test::FaultInjectionFileSystem fs;
  fs.FailRead(2, 1117);
  CountingNames scan({"z.kel"});
  EXPECT_THROW(BuildMountList(list_, label_, loaded_, scan, fs), platform::EInOutError);
  EXPECT_EQ(label_.text(), "9");
  ASSERT_GT(list_.Count(), 0);
  EXPECT_EQ(list_.Text(0), "name0.kel");
  // Names are added while the file is being read but checked only once it has been read to its
  // end, so a read that breaks off leaves them all unchecked.
  for (int i = 0; i < list_.Count(); ++i) EXPECT_FALSE(list_.Checked(i));
  EXPECT_EQ(scan.reads, 0);
  EXPECT_EQ(loaded_, 0);
  mountlist::SaveMountList(list_);  // the mount file is free again
  // No entry is checked, so the save writes a count of 0 and no names. This form of the save is
  // given no MountFileRead and so has no failed read to go by.
  EXPECT_EQ(ReadBytes("kel.ini"), "0\r\n");
}

TEST_F(MountListTest, ScanThatCannotEnterItsFolderStopsAtTheMerge) {
  ASSERT_EQ(::mkdir("game", 0755), 0);
  // The folder exists while the scan object is made and is removed afterwards, so the error comes
  // from reading the names, not from setting up the scan.
  FolderPackageNames scan(folder_.path() + "/game");
  ASSERT_EQ(::rmdir("game"), 0);
  WriteBytes("kel.ini", "7\r\na.kel\r\n");
  try {
    BuildMountList(list_, label_, loaded_, scan);
    FAIL() << "no error raised";
  } catch (const platform::EInOutError& error) {
    EXPECT_EQ(error.ErrorCode(), 2);
  }
  // The label first shows the file's own first line and gets the real count only after the merge.
  // A scan that fails in between leaves "7" above a single entry, already checked because the file
  // was read whole.
  EXPECT_EQ(label_.text(), "7");
  EXPECT_EQ(list_.entries(), (Entries{{"a.kel", true}}));
  EXPECT_EQ(loaded_, 0);
}

TEST_F(MountListTest, FullListStopsTheBuildWithWhatItTook) {
  WriteBytes("kel.ini", "1\r\na.kel\r\n");
  // The file's a.kel takes the first place and b.kel the second, so c.kel is refused in the middle
  // of the merge. What was added before stays, and the label still shows the file's "1".
  LimitedList list(2);
  FixedPackageNames scan({"b.kel", "c.kel"});
  try {
    BuildMountList(list, label_, loaded_, scan);
    FAIL() << "no error raised";
  } catch (const platform::EOutOfResources& error) {
    EXPECT_EQ(error.Message(), "Unable to insert a line");
  }
  EXPECT_EQ(list.entries(), (Entries{{"a.kel", true}, {"b.kel", false}}));
  EXPECT_EQ(label_.text(), "1");
  EXPECT_EQ(loaded_, 0);
}

// A mount file that exists but could not be read whole holds entries the
// player never saw: the save after that build writes nothing and raises the
// read's error again, even once the cause has gone. A missing mount file, or
// one read whole before the folder scan failed, is saved as before.
TEST_F(MountListTest, SaveAfterAFailedReadOfTheMountFileWritesNothing) {
  // These are 319 bytes, long enough for the read to need a second fetch, which one row makes
  // fail. The count agrees with the three names, so a save with all of them checked gives back
  // exactly these bytes.
  const std::string old_bytes = "3\r\na.kel\r\nb.kel\r\n" + std::string(300, 'c') + "\r\n";
  struct Case {
    const char* what;
    bool mount_file;
    std::function<void(mountlist_test::FaultInjectionFileSystem&)> break_it;
    int list_limit;       // the entries the list takes; -1 for no limit
    std::string message;  // of the build's error, and the save's when it refuses
    bool save_refused;
  };
  // Declared before the rows because a lambda keeps a reference to it, and optional so that the
  // file can be let go between the build and the save.
  std::optional<mountlist_test::HeldFile> holder;
  const Case cases[] = {
      {"held by another program", true, [&](auto&) { holder.emplace("kel.ini"); }, -1,
       "I/O error 32", true},
      {"a read failing midway", true, [](auto& fs) { fs.FailRead(2, 1117); }, -1, "I/O error 1117",
       true},
      {"the list refusing a name", true, [](auto&) {}, 1, "Unable to insert a line", true},
      {"no mount file", false, [](auto&) {}, -1, "File not found", false},
      {"read whole, the folder scan failing", true, [](auto&) { ASSERT_EQ(::rmdir("game"), 0); },
       -1, "File not found", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    ASSERT_EQ(::mkdir("game", 0755), 0);
    if (c.mount_file) WriteBytes("kel.ini", old_bytes);
    FolderPackageNames scan(folder.path() + "/game");
    mountlist_test::FaultInjectionFileSystem fs;
    // Runs after the file and the folder are in place, since some rows hold or remove what was
    // just made.
    c.break_it(fs);
    // With a limit of 1 the list takes a.kel and refuses b.kel while the file is still being read,
    // so this counts as a failed read although the file itself is fine.
    LimitedList list(c.list_limit < 0 ? 1000 : c.list_limit);
    StringSink label;
    int loaded = 0;
    mountlist::MountFileRead read;
    try {
      BuildMountList(list, label, loaded, scan, read, fs);
      ADD_FAILURE() << "no error raised";
    } catch (const platform::Exception& error) {
      // Caught by the base class above, as the rows raise both I/O errors and the list's own
      // error.
      EXPECT_EQ(error.Message(), c.message);
    }
    holder.reset();  // the player closes the other program
    EXPECT_EQ(read.Failed(), c.save_refused);
    // A broken read leaves its entries unchecked. Checking them gives the save something to write,
    // so an unchanged file shows a refusal and not merely an empty selection.
    for (int i = 0; i < list.Count(); ++i) list.SetChecked(i, true);
    if (c.save_refused) {
      // The second attempt shows that refusing once does not clear the recorded failure.
      for (int attempt = 0; attempt < 2; ++attempt) {
        try {
          mountlist::SaveMountList(list, read);
          ADD_FAILURE() << "the save wrote";
        } catch (const platform::Exception& error) {
          EXPECT_EQ(error.Message(), c.message);
        }
      }
      EXPECT_EQ(ReadBytes("kel.ini"), old_bytes);
    } else {
      mountlist::SaveMountList(list, read);
      EXPECT_EQ(ReadBytes("kel.ini"), c.mount_file ? old_bytes : "0\r\n");
    }
  }
}

// The merge as the quadratic comparison of every name with every entry.
void NaiveMerge(VectorMountList& list, mountlist::PackageNames& scan) {
  // The pointer is held for the whole loop because the views below point into the names it owns.
  const std::shared_ptr<const platform::NameList> names = scan.Names();
  for (std::string_view name : *names) {
    bool found = false;
    // The count is read afresh for every name, so names appended earlier in the merge are compared
    // too: of "a" and "A" in one scan, only the first is added.
    for (int j = 0; j < list.Count() && !found; ++j) found = NamesMatch(list.Text(j), name);
    if (!found) list.Append(name);
  }
}

TEST(MergeDirectoryNamesTest, SameResultAsComparingEveryNameWithEveryEntry) {
  std::mt19937 random(20261220);
  // A tiny alphabet makes case variants, duplicates and near misses common.
  const std::string alphabet = "aAbB\xE4\xC4 .";
  auto random_name = [&] {
    std::string name(1 + random() % 3, ' ');
    for (char& c : name) c = alphabet[random() % alphabet.size()];
    return name;
  };
  for (int round = 0; round < 200; ++round) {
    VectorMountList fast, naive;
    int entries = static_cast<int>(random() % 30);
    for (int i = 0; i < entries; ++i) {
      std::string text = random_name();
      fast.Append(text);
      naive.Append(text);
      // Every other entry is checked, so the comparison also covers that the merge leaves existing
      // checks alone.
      fast.SetChecked(i, i % 2 == 0);
      naive.SetChecked(i, i % 2 == 0);
    }
    platform::NameList names;
    for (int i = static_cast<int>(random() % 30); i > 0; --i) names.push_back(random_name());
    FixedPackageNames fast_scan(names), naive_scan(names);
    mountlist::MergeDirectoryNames(fast, fast_scan);
    NaiveMerge(naive, naive_scan);
    ASSERT_EQ(fast.entries(), naive.entries()) << "round " << round;
  }
}

// A name with a CR or the end-of-data mark anywhere is left out of the
// merge; every other name, LF and NUL among its bytes, comes in.
TEST(MergeDirectoryNamesTest, NamesThatCannotBeALineAreLeftOut) {
  VectorMountList list;
  list.Append("kept.kel");
  // The first six names hold a refused byte at the front, in the middle or at the end. 0x1B and
  // 0x0C lie one beside the refused 0x1A and 0x0D and must come in. The last name is in the list
  // already and adds nothing.
  FixedPackageNames scan({"\rfront.kel", "mid\rdle.kel", "back.kel\r", "\x1a.kel", "e\x1aof.kel",
                          "eof.kel\x1a", "line\nfeed.kel", std::string("n\0ul.kel", 8),
                          "\x1b\x0c.kel", "plain.kel", "kept.kel"});
  mountlist::MergeDirectoryNames(list, scan);
  EXPECT_EQ(list.entries(), (Entries{{"kept.kel", false},
                                     {"line\nfeed.kel", false},
                                     {std::string("n\0ul.kel", 8), false},
                                     {"\x1b\x0c.kel", false},
                                     {"plain.kel", false}}));
}

VectorMountList ListOf(const Entries& entries) {
  VectorMountList list;
  // Append returns the index of the new entry, so the check lands on the right one even when a
  // text occurs twice.
  for (const auto& entry : entries) list.SetChecked(list.Append(entry.text), entry.checked);
  return list;
}

TEST_F(MountListTest, SaveWritesTheCheckedEntriesInListOrder) {
  struct Case {
    Entries entries;
    std::string bytes;
  };
  const Case cases[] = {
      {{}, "0\r\n"},
      {{{"a.kel", false}}, "0\r\n"},
      {{{"a.kel", true}, {"b.kel", false}, {"c.kel", true}}, "2\r\na.kel\r\nc.kel\r\n"},
      {{{"d.kel", true}, {"d.kel", true}}, "2\r\nd.kel\r\nd.kel\r\n"},
      {{{"blank.kel ", true}}, "1\r\nblank.kel \r\n"},
  };
  for (const Case& c : cases) {
    // The old file has 24 bytes, more than any row writes, so a save that failed to cut off the
    // old end would show.
    WriteBytes("kel.ini", "9\r\nold.kel\r\n\r\nold2.kel\r\n");
    VectorMountList list = ListOf(c.entries);
    // Counted a second way from the row itself, as the count becomes the first line of the file:
    // three entries with two checked give "2".
    EXPECT_EQ(mountlist::CountChecked(list),
              std::count_if(c.entries.begin(), c.entries.end(), [](auto& e) { return e.checked; }));
    mountlist::SaveMountList(list);
    EXPECT_EQ(ReadBytes("kel.ini"), c.bytes);
  }
}

TEST_F(MountListTest, SaveRecreatesARemovedMountFile) {
  mountlist::SaveMountList(ListOf({{"gone.kel", true}}));
  EXPECT_EQ(ReadBytes("kel.ini"), "1\r\ngone.kel\r\n");
}

TEST_F(MountListTest, BuildThenSaveWritesBackTheBytesItRead) {
  // The bytes come back only because the count line is right and every name from the file is
  // checked; a file saying 5 above two names would be saved with 2. The empty scan keeps folder
  // names out, and the NUL, the 0xFF and the 4096-byte name must pass through unchanged.
  const std::string bytes =
      "3\r\nA b.kel\r\n" + std::string("n\0l\xFF", 4) + "\r\n" + std::string(4096, 'x') + "\r\n";
  WriteBytes("kel.ini", bytes);
  FixedPackageNames no_packages;
  BuildMountList(list_, label_, loaded_, no_packages);
  mountlist::SaveMountList(list_);
  EXPECT_EQ(ReadBytes("kel.ini"), bytes);
}

}  // namespace

// SPDX-License-Identifier: MIT
// The names of a save's temporary files, and the clean-up of those a killed
// save left: only names a save makes are removed, never a player's own file
// that merely looks alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mountlist/mount_file.h"
#include "platform/file_name_rules.h"
#include "platform/file_system.h"
#include "tests/testutil/temp_folder.h"

namespace {

using mountlist_test::ListFolder;
using mountlist_test::ReadBytes;
using mountlist_test::TempFolder;
using mountlist_test::WriteBytes;

// Twelve small hex digits, the low ones of the bits first.
TEST(TemporaryNameTest, TwelveSmallHexDigitsBetweenTheNameAndTmp) {
  EXPECT_EQ(platform::TemporaryName("kel.ini", 0x0123456789ab), ".kel.ini.ba9876543210.tmp");
  EXPECT_EQ(platform::TemporaryName("kel.ini", 0), ".kel.ini.000000000000.tmp");
  EXPECT_EQ(platform::TemporaryName("kel.ini", ~uint64_t{0}), ".kel.ini.ffffffffffff.tmp");
  EXPECT_EQ(platform::TemporaryName("KEL.INI", 0xfedcba), ".KEL.INI.abcdef000000.tmp");
}

// The names a save of "kel.ini" can leave, and names alike that it cannot;
// no two alike but for letter case, so that a folder that ignores it holds
// them all.
struct NameCase {
  const char* name;
  bool a_saves;
};
constexpr NameCase kNames[] = {
    {".kel.ini.0123456789ab.tmp", true},   {".kel.ini.000000000000.tmp", true},
    {".kel.ini.ffffffffffff.tmp", true},   {".kel.ini.0123456789abc.tmp", false},  // 13 digits
    {".kel.ini.0123456789a.tmp", false},                                           // 11 digits
    {".kel.ini.ABCDEF012345.tmp", false},  // capital hex digits
    {".kel.ini.0123456789ag.tmp", false},  // a letter past f
    {".kel.ini.my-old-list1.tmp", false},  // a player's own, of 12 characters
    {".kel.ini.777777777777.TMP", false},  {".kel.ini.0123456789ab.tmp.tmp", false},
    {".kel.ini.0123456789ab", false},      {"kel.ini.0123456789ab.tmp", false},  // no leading dot
    {".kel.ini-0123456789ab.tmp", false},  {".kel.inx.0123456789ab.tmp", false},
    {".KEL.INI.555555555555.tmp", false},  // of a file spelled otherwise
    {".kel.ini..0123456789ab.tmp", false}, {". kel.ini.0123456789ab.tmp", false},
};

TEST(TemporaryNameTest, OnlyTheNamesASaveMakesAreTaken) {
  for (const NameCase& c : kNames) {
    EXPECT_EQ(platform::IsTemporaryName(c.name, "kel.ini"), c.a_saves) << c.name;
  }
}

// A save of kel.ini among files of each name: the save's own leftovers go,
// every other file stays with its bytes.
TEST(TemporaryNameTest, ASaveRemovesOnlyTheLeftoversOfSaves) {
  TempFolder folder;
  WriteBytes("kel.ini", "1\r\nold.kel\r\n");
  for (const NameCase& c : kNames) WriteBytes(c.name, c.name);
  std::unique_ptr<platform::WritableFile> file =
      platform::FileSystem::Default().OpenForReplacing("kel.ini", mountlist::kMountFileEnding);
  file->Write("0\r\n", 3);
  file->Commit();
  file.reset();
  EXPECT_EQ(ReadBytes("kel.ini"), "0\r\n");
  // Sorted by bytes, as ListFolder lists them.
  EXPECT_EQ(ListFolder(),
            ". kel.ini.0123456789ab.tmp .KEL.INI.555555555555.tmp .kel.ini-0123456789ab.tmp "
            ".kel.ini..0123456789ab.tmp .kel.ini.0123456789a.tmp .kel.ini.0123456789ab "
            ".kel.ini.0123456789ab.tmp.tmp .kel.ini.0123456789abc.tmp .kel.ini.0123456789ag.tmp "
            ".kel.ini.777777777777.TMP .kel.ini.ABCDEF012345.tmp .kel.ini.my-old-list1.tmp "
            ".kel.inx.0123456789ab.tmp kel.ini kel.ini.0123456789ab.tmp");
  for (const NameCase& c : kNames) {
    if (!c.a_saves) {
      EXPECT_EQ(ReadBytes(c.name), c.name) << c.name;
    }
  }
}

}  // namespace

// SPDX-License-Identifier: MIT
// Names matched in the system's ANSI code page on Windows: in a double-byte
// one (932 Japanese, 936 Chinese) the byte after a lead byte belongs to its
// character and is never folded, so a package file is not hidden by a listed
// name it does not match; in a single-byte one (1252) every a to z folds, as
// everywhere else. Run under Wine three times, with the code page Wine takes
// from LC_ALL (1252 from C.UTF-8, 932 from ja_JP.UTF-8, 936 from
// zh_CN.UTF-8); --ansi-code-page=N says which.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "mountlist/mount_list.h"
#include "platform/win32/win32_io.h"  // <windows.h>
#include "tests/testutil/temp_folder.h"
#include "tests/testutil/vector_mount_list.h"

namespace {

using mountlist::FolderPackageNames;
using mountlist::StringSink;
using mountlist::VectorMountList;
using mountlist_test::TempFolder;
using mountlist_test::WriteBytes;
using Entries = std::vector<VectorMountList::Entry>;

UINT code_page = 1252;  // the run's, from --ansi-code-page

struct Case {
  const char* why;
  std::string listed;  // the mount file's one name
  std::string file;    // the folder's one package file
  // Whether the file matches the listed name, in each code page.
  std::map<UINT, bool> matches;
};

// 83 41 is katakana A in 932 and 83 61 katakana DI; both are hanzi in 936,
// and f-hook with a letter in 1252. B0 and B1 are half-width katakana, bytes
// of their own, in 932, lead bytes in 936, and signs in 1252.
const Case kCases[] = {
    {"a trail byte 41 against 61",
     "\x83\x41.kel",
     "\x83\x61.kel",
     {{1252, true}, {932, false}, {936, false}}},
    {"after a byte of its own in 932",
     "\xB0\x41.kel",
     "\xB0\x61.kel",
     {{1252, true}, {932, true}, {936, false}}},
    {"after another lead byte of 936",
     "\xB1\x5A.kel",
     "\xB1\x7A.kel",
     {{1252, true}, {932, true}, {936, false}}},
    {"a letter after a whole character",
     "\x83\x41x.kel",
     "\x83\x41X.KEL",
     {{1252, true}, {932, true}, {936, true}}},
    {"plain letters", "Foo.kel", "FOO.KEL", {{1252, true}, {932, true}, {936, true}}},
    {"the same bytes",
     "\x83\x61\x83\x61.kel",
     "\x83\x61\x83\x61.kel",
     {{1252, true}, {932, true}, {936, true}}},
};

TEST(CodePageNamesTest, ATrailByteIsNeverFoldedAsALetter) {
  ASSERT_EQ(GetACP(), code_page);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    TempFolder game;
    WriteBytes("kel.ini", "1\r\n" + c.listed + "\r\n");
    WriteBytes(c.file, "pkg");
    ASSERT_NE(GetFileAttributesA(c.file.c_str()), INVALID_FILE_ATTRIBUTES);
    VectorMountList list;
    StringSink label;
    int loaded = 0;
    FolderPackageNames scan(game.path());
    BuildMountList(list, label, loaded, scan);
    const Entries entries = c.matches.at(code_page) ? Entries{{c.listed, true}}
                                                    : Entries{{c.listed, true}, {c.file, false}};
    EXPECT_EQ(list.entries(), entries);
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const std::string flag = "--ansi-code-page=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with(flag)) code_page = UINT(std::atoi(arg.c_str() + flag.size()));
  }
  return RUN_ALL_TESTS();
}

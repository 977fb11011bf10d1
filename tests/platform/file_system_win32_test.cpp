// SPDX-License-Identifier: MIT
// The Win32 file system on a real disk (under Wine on the build machine): the
// mount file's opening modes, the all-or-nothing replace, the directory scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "mountlist/mount_file.h"
#include "platform/collation.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/scan_directory.h"
#include "platform/win32/win32_io.h"

namespace platform {
namespace {

// Each case runs in a fresh folder of its own, made current.
class Win32FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    dir_ = std::string(base) + "kelini-" + std::to_string(GetCurrentProcessId()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr)) << GetLastError();
    fs_.SetCurrentDirectory(dir_);
  }
  void TearDown() override {
    SetCurrentDirectoryA("\\");
    RemoveTree(dir_);
  }

  static void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = dir + "\\" + name;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(path);
        } else {
          DeleteFileA(path.c_str());
        }
      } while (FindNextFileA(find, &found));
      FindClose(find);
    }
    RemoveDirectoryA(dir.c_str());
  }

  static void Put(const std::string& name, const std::string& bytes, DWORD attributes = 0) {
    std::ofstream(name, std::ios::binary) << bytes;
    if (attributes) SetFileAttributesA(name.c_str(), attributes);
  }
  static std::string Get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  NameList Listing() { return ScanDirectory(fs_, dir_, "*"); }

  void Replace(const std::string& name, const std::string& bytes) {
    std::unique_ptr<WritableFile> file = fs_.OpenForReplacing(name, mountlist::kMountFileEnding);
    file->Write(bytes.data(), bytes.size());
    file->Commit();
  }

  // The code of the EInOutError that `step` raises, or 0.
  template <typename Step>
  static int CodeOf(Step step) {
    try {
      step();
    } catch (const EInOutError& e) {
      return e.ErrorCode();
    }
    return 0;
  }

  FileSystem& fs_ = FileSystem::Default();
  std::string dir_;
};

TEST_F(Win32FileSystemTest, ReadsTheBytesOfAReadOnlyFile) {
  Put("kel.ini", "1\r\na.kel\r\n", FILE_ATTRIBUTE_READONLY);
  std::unique_ptr<ReadableFile> file = fs_.OpenForReading("kel.ini");
  char buf[64];
  size_t n = file->Read(buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n), "1\r\na.kel\r\n");
  EXPECT_EQ(file->Read(buf, sizeof buf), 0u);
  file->Close();
}

TEST_F(Win32FileSystemTest, OpeningFailuresCarryTheSystemCodes) {
  CreateDirectoryA("folder.ini", nullptr);
  EXPECT_EQ(CodeOf([&] { fs_.OpenForReading("kel.ini"); }), kFileNotFound);
  EXPECT_EQ(CodeOf([&] { fs_.OpenForReading("nowhere\\kel.ini"); }), kPathNotFound);
  EXPECT_EQ(CodeOf([&] { fs_.OpenForReplacing("nowhere\\kel.ini", mountlist::kMountFileEnding); }),
            kPathNotFound);
  EXPECT_EQ(CodeOf([&] { fs_.OpenForReplacing("folder.ini", mountlist::kMountFileEnding); }),
            kAccessDenied);
  EXPECT_EQ(CodeOf([&] { fs_.SetCurrentDirectory(dir_ + "\\nowhere"); }), kFileNotFound);
  EXPECT_TRUE(Listing().empty()) << "reading creates nothing";
  EXPECT_EQ(IoErrorMessage(kSharingViolation), "I/O error 32");
}

TEST_F(Win32FileSystemTest, ReplacesTheWholeContentAndLeavesNoTemporaryFile) {
  Put("kel.ini", "3\r\nold-long-name.kel\r\nb.kel\r\nc.kel\r\n");
  Replace("kel.ini", "1\r\na.kel\r\n");
  EXPECT_EQ(Get("kel.ini"), "1\r\na.kel\r\n");
  Replace("new.ini", "0\r\n");
  EXPECT_EQ(Get("new.ini"), "0\r\n");
  EXPECT_EQ(Listing(), (NameList{"kel.ini", "new.ini"}));
}

TEST_F(Win32FileSystemTest, KeepsTheNameAsTheFolderSpellsIt) {
  Put("KEL.INI", "0\r\n");
  Replace("kel.ini", "1\r\na.kel\r\n");
  EXPECT_EQ(Listing(), NameList{"KEL.INI"});
  EXPECT_EQ(Get("KEL.INI"), "1\r\na.kel\r\n");
}

TEST_F(Win32FileSystemTest, AnUncommittedOrFailedWriteLeavesTheOldBytes) {
  Put("kel.ini", "1\r\na.kel\r\n");
  {
    std::unique_ptr<WritableFile> file =
        fs_.OpenForReplacing("kel.ini", mountlist::kMountFileEnding);
    file->Write("0\r\n", 3);
    EXPECT_EQ(Get("kel.ini"), "1\r\na.kel\r\n") << "nothing changes before Commit";
  }
  EXPECT_EQ(Get("kel.ini"), "1\r\na.kel\r\n");
  EXPECT_EQ(Listing(), NameList{"kel.ini"});
}

TEST_F(Win32FileSystemTest, RefusesReadOnlyHiddenAndSystemFilesLeavingThemAsTheyWere) {
  for (DWORD attributes : {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
    SCOPED_TRACE(attributes);
    Put("kel.ini", "1\r\na.kel\r\n", attributes);
    EXPECT_EQ(CodeOf([&] { fs_.OpenForReplacing("kel.ini", mountlist::kMountFileEnding); }),
              kAccessDenied);
    EXPECT_TRUE(GetFileAttributesA("kel.ini") & attributes) << "the mark stays";
    SetFileAttributesA("kel.ini", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Get("kel.ini"), "1\r\na.kel\r\n");
    EXPECT_EQ(Listing(), NameList{"kel.ini"});
  }
}

TEST_F(Win32FileSystemTest, SharingConflictsGiveCode32) {
  Put("kel.ini", "1\r\na.kel\r\n");
  {
    // Another program writing the file: neither reading nor replacing.
    HANDLE writer =
        CreateFileA("kel.ini", GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CodeOf([&] { fs_.OpenForReading("kel.ini"); }), kSharingViolation);
    EXPECT_EQ(CodeOf([&] { fs_.OpenForReplacing("kel.ini", mountlist::kMountFileEnding); }),
              kSharingViolation);
    CloseHandle(writer);
  }
  {
    // Our own reader lets others read, not write.
    std::unique_ptr<ReadableFile> reader = fs_.OpenForReading("kel.ini");
    EXPECT_EQ(CodeOf([&] { fs_.OpenForReplacing("kel.ini", mountlist::kMountFileEnding); }),
              kSharingViolation);
    std::unique_ptr<ReadableFile> second = fs_.OpenForReading("kel.ini");
  }
  {
    // A program that has the file open without letting it be written (its
    // writer): 32, and no temporary file is left behind.
    HANDLE reader =
        CreateFileA("kel.ini", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CodeOf([&] { Replace("kel.ini", "0\r\n"); }), kSharingViolation);
    CloseHandle(reader);
    EXPECT_EQ(Get("kel.ini"), "1\r\na.kel\r\n");
    EXPECT_EQ(Listing(), NameList{"kel.ini"});
  }
  {
    // While a new content is written the old file is held as a writer holds it.
    std::unique_ptr<WritableFile> file =
        fs_.OpenForReplacing("kel.ini", mountlist::kMountFileEnding);
    EXPECT_EQ(CodeOf([&] { fs_.OpenForReading("kel.ini"); }), kSharingViolation);
    EXPECT_EQ(CodeOf([&] { fs_.OpenForReplacing("kel.ini", mountlist::kMountFileEnding); }),
              kSharingViolation);
  }
  EXPECT_EQ(Get("kel.ini"), "1\r\na.kel\r\n");
}

// Another program reading the file while letting others write it (as the C
// runtime's fopen(..., "r") does), with or without letting it be deleted:
// the file's own writer could open it, so the save goes through, in place
// where the rename is refused, and leaves no temporary file.
TEST_F(Win32FileSystemTest, AReaderThatLetsOthersWriteDoesNotStopTheSave) {
  for (DWORD share : {DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE),
                      DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)}) {
    SCOPED_TRACE(share);
    Put("kel.ini", "1\r\na.kel\r\n");
    HANDLE reader = CreateFileA("kel.ini", GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const std::string longer = "2\r\n" + std::string(5000, 'l') + ".kel\r\nb.kel\r\n";
    for (const std::string& bytes : {longer, std::string("0\r\n")}) {
      EXPECT_EQ(CodeOf([&] { Replace("kel.ini", bytes); }), 0);
      EXPECT_EQ(Get("kel.ini"), bytes);
    }
    CloseHandle(reader);
    EXPECT_EQ(Listing(), NameList{"kel.ini"});
  }
}

// A folder whose name has letters outside the ANSI code page (a Cyrillic user
// folder on a Western system): the current directory comes back whole, so the
// folder is scanned from elsewhere, and the save builds its paths wide and
// works.
TEST_F(Win32FileSystemTest, ScansAndSavesInAFolderWhoseNameTheAnsiCodePageCannotSpell) {
  const std::wstring folder = std::wstring(dir_.begin(), dir_.end()) + L"\\\u0414\u043e\u043c";
  BOOL lossy = FALSE;
  char spelled[MAX_PATH];
  WideCharToMultiByte(CP_ACP, 0, folder.c_str(), -1, spelled, MAX_PATH, nullptr, &lossy);
  if (!lossy) GTEST_SKIP() << "the ANSI code page " << GetACP() << " spells the name";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
  // Removed here, since the fixture's clean-up cannot spell its name.
  struct Remove {
    const std::wstring& folder;
    const std::string& dir;
    ~Remove() {
      SetCurrentDirectoryA(dir.c_str());
      DeleteFileW((folder + L"\\kel.ini").c_str());
      RemoveDirectoryW(folder.c_str());
    }
  } remove{folder, dir_};
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str())) << GetLastError();
  const std::string here = fs_.CurrentDirectory();
  Replace("kel.ini", "1\r\na.kel\r\n");
  fs_.SetCurrentDirectory(dir_);
  EXPECT_EQ(CodeOf([&] { EXPECT_EQ(ScanDirectory(fs_, here, "*.ini"), NameList{"kel.ini"}); }), 0);
  Replace("kel.ini", "0\r\n");
  HANDLE file = CreateFileW((folder + L"\\kel.ini").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char bytes[16];
  DWORD got = 0;
  ReadFile(file, bytes, sizeof bytes, &got, nullptr);
  CloseHandle(file);
  EXPECT_EQ(std::string(bytes, got), "0\r\n");
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  int entries = 0;
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (found.cFileName[0] != L'.' || (found.cFileName[1] && found.cFileName[1] != L'.'))
        ++entries;
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  EXPECT_EQ(entries, 1) << "kel.ini alone";
}

// A mount file with a second name (a mod manager's hard link) stays the one
// file both name.
TEST_F(Win32FileSystemTest, AFileWithASecondNameIsSavedUnderBoth) {
  Put("kel.ini", "1\r\na.kel\r\n");
  ASSERT_TRUE(CreateHardLinkA("other.ini", "kel.ini", nullptr)) << GetLastError();
  Replace("kel.ini", "0\r\n");
  EXPECT_EQ(Get("kel.ini"), "0\r\n");
  EXPECT_EQ(Get("other.ini"), "0\r\n");
}

// A kel.ini that is a symbolic link stays one: its target is written in place
// where it lies in the game folder or below; a link that leads out, or whose
// target is missing, is refused (5), its target left as it was.
TEST_F(Win32FileSystemTest, ALinkIsSavedThroughWhereItStaysInTheFolderAndRefusedWhereItLeadsOut) {
  CreateDirectoryA("profiles", nullptr);
  CreateDirectoryA("game", nullptr);
  const std::string target = dir_ + "\\profiles\\a.ini";
  Put(target, "1\r\na.kel\r\n");
  if (!CreateSymbolicLinkA("profiles\\kel.ini", target.c_str(), 0) ||
      !(GetFileAttributesA("profiles\\kel.ini") & FILE_ATTRIBUTE_REPARSE_POINT)) {
    GTEST_SKIP() << "no symbolic links here: " << GetLastError();
  }
  ASSERT_TRUE(CreateSymbolicLinkA("game\\kel.ini", target.c_str(), 0)) << GetLastError();
  ASSERT_TRUE(CreateSymbolicLinkA("game\\missing.ini", (dir_ + "\\nowhere.ini").c_str(), 0));
  fs_.SetCurrentDirectory(dir_ + "\\profiles");
  HANDLE through =
      CreateFileA("kel.ini", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (through == INVALID_HANDLE_VALUE) {
    fs_.SetCurrentDirectory(dir_);
    GTEST_SKIP() << "links are made but not followed here (Wine 8): " << GetLastError();
  }
  CloseHandle(through);
  Replace("kel.ini", "0\r\n");
  EXPECT_TRUE(GetFileAttributesA("kel.ini") & FILE_ATTRIBUTE_REPARSE_POINT) << "still a link";
  EXPECT_EQ(Get("a.ini"), "0\r\n");
  fs_.SetCurrentDirectory(dir_ + "\\game");
  for (const char* link : {"kel.ini", "missing.ini"}) {
    EXPECT_EQ(CodeOf([&] { Replace(link, "2\r\nx.kel\r\ny.kel\r\n"); }), kAccessDenied) << link;
    EXPECT_TRUE(GetFileAttributesA(link) & FILE_ATTRIBUTE_REPARSE_POINT) << link;
  }
  EXPECT_EQ(Get(target), "0\r\n");
  EXPECT_EQ(GetFileAttributesA((dir_ + "\\nowhere.ini").c_str()), INVALID_FILE_ATTRIBUTES);
  fs_.SetCurrentDirectory(dir_);
}

// A folder on a small volume, given by the script that runs the tests.
TEST_F(Win32FileSystemTest, AFullDiskGivesCode112AndKeepsTheOldFile) {
  const char* full_dir = std::getenv("KELINI_SMALL_VOLUME");
  if (full_dir == nullptr) GTEST_SKIP() << "KELINI_SMALL_VOLUME names no small volume";
  fs_.SetCurrentDirectory(full_dir);
  DeleteFileA("kel.ini");
  Put("kel.ini", "1\r\na.kel\r\n");
  std::string block(4096, 'x');
  int code = CodeOf([&] {
    std::unique_ptr<WritableFile> file =
        fs_.OpenForReplacing("kel.ini", mountlist::kMountFileEnding);
    for (int i = 0; i < 1 << 16; ++i) file->Write(block.data(), block.size());
    file->Commit();
  });
  std::string left = Get("kel.ini");
  NameList names = ScanDirectory(fs_, full_dir, "*");
  DeleteFileA("kel.ini");
  EXPECT_EQ(code, kDiskFull);
  EXPECT_EQ(left, "1\r\na.kel\r\n");
  EXPECT_EQ(names, NameList{"kel.ini"});
}

// A save removes the temporary files that ended saves left behind, and
// nothing else: not one a save in progress holds open, nor other names.
TEST_F(Win32FileSystemTest, ASaveRemovesTheTemporaryFilesOfEndedSaves) {
  Put("kel.ini", "0\r\n");
  Put(".kel.ini.0123456789ab.tmp", "left behind");
  Put(".kel.ini.not-a-save.tmp", "theirs");
  Put("kel.ini.0123456789ab.tmp", "theirs");
  HANDLE held = CreateFileA(".kel.ini.fedcba987654.tmp", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Replace("kel.ini", "1\r\na.kel\r\n");
  CloseHandle(held);
  // (Wine marks names that begin with a dot hidden, so no Listing.)
  auto exists = [](const char* name) {
    return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
  };
  EXPECT_FALSE(exists(".kel.ini.0123456789ab.tmp"));
  for (const char* name :
       {".kel.ini.fedcba987654.tmp", ".kel.ini.not-a-save.tmp", "kel.ini.0123456789ab.tmp"}) {
    EXPECT_TRUE(exists(name)) << name;
  }
  EXPECT_EQ(Get("kel.ini"), "1\r\na.kel\r\n");
}

// A folder that refuses new files, holding a mount file this user may write
// (a game under Program Files whose installer opened only the file to
// users), given by the script that runs the tests: the file is written over
// in place, longer and shorter than it was, and left as it was when the new
// content is abandoned.
TEST_F(Win32FileSystemTest, AFolderThatRefusesNewFilesGetsTheFileWrittenInPlace) {
  const char* locked = std::getenv("KELINI_LOCKED_FOLDER");
  if (locked == nullptr) GTEST_SKIP() << "KELINI_LOCKED_FOLDER names no such folder";
  fs_.SetCurrentDirectory(locked);
  Put("kel.ini", "1\r\na.kel\r\n");
  const std::string two_pages = "1\r\n" + std::string(8000, 'p') + ".kel\r\n";
  for (const std::string& bytes :
       {two_pages, std::string("2\r\nb.kel\r\nc.kel\r\n"), std::string("0\r\n")}) {
    Replace("kel.ini", bytes);
    EXPECT_EQ(Get("kel.ini"), bytes) << bytes.size();
  }
  {
    std::unique_ptr<WritableFile> file =
        fs_.OpenForReplacing("kel.ini", mountlist::kMountFileEnding);
    file->Write("1\r\nx.kel\r\n", 10);
  }
  EXPECT_EQ(Get("kel.ini"), "0\r\n");
  EXPECT_EQ(ScanDirectory(fs_, locked, "*"), NameList{"kel.ini"});
}

// A folder that takes new files but lets none take another's name, given by
// the script that runs the tests: the rename is refused, so the file is
// written in place.
TEST_F(Win32FileSystemTest, AFolderThatRefusesRenamesGetsTheFileWrittenInPlace) {
  const char* folder = std::getenv("KELINI_NO_REPLACE_FOLDER");
  if (folder == nullptr) GTEST_SKIP() << "KELINI_NO_REPLACE_FOLDER names no such folder";
  fs_.SetCurrentDirectory(folder);
  Put("kel.ini", "1\r\na.kel\r\n");
  EXPECT_EQ(CodeOf([&] { Replace("kel.ini", "0\r\n"); }), 0);
  EXPECT_EQ(Get("kel.ini"), "0\r\n");
}

TEST_F(Win32FileSystemTest, ScanFindsVisibleFilesOfTheMaskInListOrder) {
  Put("b.kel", "");
  Put("A.kel", "");
  Put("c.KEL", "");
  Put("read-only.kel", "", FILE_ATTRIBUTE_READONLY);
  Put("hidden.kel", "", FILE_ATTRIBUTE_HIDDEN);
  Put("system.kel", "", FILE_ATTRIBUTE_SYSTEM);
  Put("notes.txt", "");
  Put("long-name.kelp", "");  // found by its short alias, LONG-N~1.KEL
  CreateDirectoryA("folder.kel", nullptr);
  EXPECT_EQ(ScanDirectory(fs_, dir_, "*.kel"),
            (NameList{"A.kel", "b.kel", "c.KEL", "read-only.kel"}));
  EXPECT_EQ(fs_.CurrentDirectory(), dir_);
}

TEST_F(Win32FileSystemTest, ScanOfAnEmptyFolderIsEmpty) {
  EXPECT_TRUE(ScanDirectory(fs_, dir_, "*.kel").empty());
}

TEST(CompareNamesForListTest, IgnoresCaseAndBreaksTiesByBytes) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  for (Case c : {Case{"a.kel", "B.kel", -1}, Case{"B.kel", "a.kel", 1}, Case{"abc", "ABD", -1},
                 Case{"abc", "abc", 0}, Case{"ABC", "abc", -1}, Case{"abc", "ABC", 1},
                 Case{"a", "ab", -1}}) {
    int order = CompareNamesForList(c.a, c.b);
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " against " << c.b;
  }
}

// A WriteFile that takes at most three bytes a call, and nothing once the
// "disk" holds ten.
std::string g_disk;
BOOL WINAPI ShortWrite(HANDLE, LPCVOID data, DWORD n, LPDWORD written, LPOVERLAPPED) {
  DWORD take = std::min<DWORD>({n, 3, DWORD(10 - g_disk.size())});
  g_disk.append(static_cast<const char*>(data), take);
  *written = take;
  return TRUE;
}

TEST(WriteAllTest, GoesOnAfterShortWritesAndReportsAFullDisk) {
  g_disk.clear();
  win32::WriteAll(nullptr, "0123456", 7, ShortWrite);
  EXPECT_EQ(g_disk, "0123456");
  try {
    win32::WriteAll(nullptr, "789ab", 5, ShortWrite);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), kDiskFull);
    EXPECT_EQ(e.Message(), "I/O error 112");
  }
  EXPECT_EQ(g_disk, "0123456789");
}

}  // namespace
}  // namespace platform

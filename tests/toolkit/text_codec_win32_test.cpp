// SPDX-License-Identifier: MIT
// Names on Windows shown in the system's ANSI code page, as the system shows
// the names FindFirstFileA returns, and never changed. Run under Wine twice:
// with its default code page (1252) and with a Cyrillic one (1251, which
// Wine takes from LC_ALL=ru_RU.UTF-8); --ansi-code-page=N says which.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/scan_directory.h"
#include "platform/win32/win32_io.h"  // <windows.h>
#include "toolkit/text_codec.h"

namespace toolkit {
namespace {

UINT code_page = 1252;  // the run's, from --ansi-code-page

// A fresh folder of empty files, removed with them at the end.
struct Folder {
  Folder() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    path = std::string(base) + "kelini-codepage-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount64());
    CreateDirectoryA(path.c_str(), nullptr);
  }
  ~Folder() {
    for (const std::string& file : files) DeleteFileA(file.c_str());
    for (const std::wstring& file : wide_files) DeleteFileW(file.c_str());
    RemoveDirectoryA(path.c_str());
  }
  // A file named in UTF-16, as Windows holds names.
  bool AddWide(const std::wstring& name) {
    std::wstring file(path.begin(), path.end());  // the temporary folder's path is ASCII
    file += L"\\" + name;
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    wide_files.push_back(file);
    return true;
  }
  bool Add(const std::string& name) {
    const std::string file = path + "\\" + name;
    HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    files.push_back(file);
    return true;
  }
  std::string path;
  std::vector<std::string> files;
  std::vector<std::wstring> wide_files;
};

TEST(DecodeForDisplayWin32Test, NamesShowInTheAnsiCodePage) {
  ASSERT_EQ(GetACP(), code_page);
  const std::u32string placeholder(1, kPlaceholder);
  const struct {
    UINT code_page;
    std::string bytes;
    std::u32string shown;
  } cases[] = {
      {1252, "\xCF\xF0\xE8\xE2\xE5\xF2.kel", U"\u00CF\u00F0\u00E8\u00E2\u00E5\u00F2.kel"},
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2.kel", U"\u041F\u0440\u0438\u0432\u0435\u0442.kel"},
      // UTF-8 bytes are not read as UTF-8.
      {1252, "\xC3\xA4.kel", U"\u00C3\u00A4.kel"},
      {1251, "\xC3\xA4.kel", U"\u0413\u00A4.kel"},
      {1252, "\x80\x9F", U"\u20AC\u0178"},
      {1251, "\x80\x9F", U"\u0402\u045F"},
      {1252, "\x81", placeholder},  // undefined in the code page
      {1251, "\x98", placeholder},
  };
  // Each name with a package's ending is made a file too, in a fresh folder.
  Folder folder;
  int tried = 0;
  for (const auto& c : cases) {
    if (c.code_page != code_page) continue;
    ++tried;
    EXPECT_EQ(DecodeForDisplay(c.bytes), c.shown) << c.bytes;
    if (c.bytes.ends_with(".kel")) {
      ASSERT_TRUE(folder.Add(c.bytes)) << c.bytes << ": " << GetLastError();
    }
  }
  EXPECT_EQ(tried, 4);
  // The directory scan gives each name's bytes back unchanged, shown as above.
  platform::FileSystem& fs = platform::FileSystem::Default();
  const std::string previous = fs.CurrentDirectory();
  const platform::NameList found = platform::ScanDirectory(fs, folder.path, "*.kel");
  fs.SetCurrentDirectory(previous);
  int shown = 0;
  for (const auto& c : cases) {
    if (c.code_page != code_page || !c.bytes.ends_with(".kel")) continue;
    for (std::string_view name : found) {
      shown += name == c.bytes && DecodeForDisplay(name) == c.shown;
    }
  }
  EXPECT_EQ(shown, 2) << found.size() << " names found";
}

// A package file whose name has a character outside the ANSI code page
// could not be opened by any name the mount file can hold: the scan leaves it
// out, rather than offering the name the best-fit mapping makes of it
// (cafe.kel for caf\u00E9.kel under 1251).
TEST(DecodeForDisplayWin32Test, NamesOutsideTheAnsiCodePageAreNotOffered) {
  ASSERT_EQ(GetACP(), code_page);
  Folder folder;
  for (const wchar_t* name : {L"caf\u00E9.kel", L"\u041F\u0440\u0438\u0432\u0435\u0442.kel",
                              L"\u0109apo.kel", L"\u65E5\u672C.kel", L"plain.kel"}) {
    ASSERT_TRUE(folder.AddWide(name)) << GetLastError();
  }
  platform::FileSystem& fs = platform::FileSystem::Default();
  const std::string previous = fs.CurrentDirectory();
  const platform::NameList found = platform::ScanDirectory(fs, folder.path, "*.kel");
  fs.SetCurrentDirectory(previous);
  std::vector<std::string> names(found.begin(), found.end());
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected =
      code_page == 1252 ? std::vector<std::string>{"caf\xE9.kel", "plain.kel"}
                        : std::vector<std::string>{"plain.kel", "\xCF\xF0\xE8\xE2\xE5\xF2.kel"};
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace toolkit

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const std::string flag = "--ansi-code-page=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with(flag)) toolkit::code_page = UINT(std::atoi(arg.c_str() + flag.size()));
  }
  return RUN_ALL_TESTS();
}

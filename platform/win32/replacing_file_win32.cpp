// SPDX-License-Identifier: MIT
// A new content is written to a temporary file beside it, flushed, given the
// old file's attributes, and put in place under the old file's own spelling
// of the name by a rename through its own handle (MoveFileExW, replacing and
// writing through, where that call is not supported), which renames in one
// step. While it is written the old file is held open with write access,
// shared for reading, so the same refusals as writing it in place come at
// once: 5 for a read-only, hidden or system file or a folder of that name, 32
// for a file another program is writing or holds without letting others
// write. Where the folder refuses new files (a game under Program Files whose
// installer opened only the file to users), the file is written over in
// place through that handle instead.
#include "platform/win32/replacing_file_win32.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/exception.h"
#include "platform/file_name_rules.h"
#include "platform/in_place_file.h"
#include "platform/renaming_file.h"
#include "platform/win32/paths_win32.h"
#include "platform/win32/win32_io.h"  // <windows.h>

namespace platform::win32 {
namespace {

// The in-place steps on a handle open for writing.
class Win32InPlaceSteps : public InPlaceSteps {
 public:
  explicit Win32InPlaceSteps(Handle file) : file_(std::move(file)) {}
  void WriteAt(const char* data, size_t n, uint64_t offset) override {
    MoveTo(offset);
    win32::WriteAll(file_.get(), data, n);
  }
  void Sync() override {
    if (!FlushFileBuffers(file_.get())) RaiseLastError();
  }
  void Truncate(uint64_t size) override {
    MoveTo(size);
    if (!SetEndOfFile(file_.get())) RaiseLastError();
  }
  // The end of the file set further out, its new bytes read as NUL.
  void Grow(uint64_t size) override { Truncate(size); }

 private:
  void MoveTo(uint64_t offset) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file_.get(), at, nullptr, FILE_BEGIN)) RaiseLastError();
  }

  Handle file_;
};

std::string ReadWholeFile(const std::wstring& path) {
  // Shared for writing: the save's own handle writes it.
  Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) RaiseLastError();
  std::string bytes;
  char block[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), block, sizeof block, &got, nullptr)) RaiseLastError();
    if (got == 0) return bytes;
    bytes.append(block, got);
  }
}

// The mount file opened as its own writer opens it: write access, shared for
// reading. Invalid, with the last error set, where that is refused.
Handle OpenAsTheWriter(const std::wstring& path) {
  return Handle(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
}

// `file`, opened as the writer opens it, written over in place in the text
// format `ending` ends.
std::unique_ptr<WritableFile> RewriteInPlace(Handle file, const std::wstring& path,
                                             const DataEnding& ending) {
  std::string old_bytes = ReadWholeFile(path);
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  return std::make_unique<InPlaceFile>(std::make_unique<Win32InPlaceSteps>(std::move(file)),
                                       std::move(old_bytes), system.dwPageSize, ending);
}

// The steps of a replacement by renaming. The temporary file is open, shared
// for reading only, from its creation until it has taken the file's name
// (renamed through that same handle), so no other save's clean-up can remove
// it meanwhile.
class Win32RenamingSteps : public RenamingSteps {
 public:
  Win32RenamingSteps(Handle guard, std::wstring target, std::wstring temp, Handle file,
                     const DataEnding& ending)
      : ending_(ending),
        guard_(std::move(guard)),
        target_(std::move(target)),
        temp_(std::move(temp)),
        file_(std::move(file)) {}

  void WriteTemporary(const char* data, size_t n) override {
    win32::WriteAll(file_.get(), data, n);
  }
  void SyncTemporary() override {
    if (!FlushFileBuffers(file_.get())) RaiseLastError();
  }
  bool RenameOverFile() override {
    if (guard_.Valid()) {
      // The new file takes the old one's attributes (archive, not indexed...).
      BY_HANDLE_FILE_INFORMATION info;
      if (GetFileInformationByHandle(guard_.get(), &info)) {
        SetFileAttributesW(temp_.c_str(), info.dwFileAttributes);
      }
      guard_.Drop();  // it lets no one delete the file, this rename included
    }
    if (RenameThroughHandle()) return true;
    const DWORD code = GetLastError();
    if (code != ERROR_SHARING_VIOLATION && code != ERROR_ACCESS_DENIED) RaiseError(code);
    // Refused because another program holds the file without letting it be
    // replaced, or because the folder lets nothing take its name: the file
    // is written in place where its writer may open it.
    in_place_.Reset(OpenAsTheWriter(target_).Release());
    if (!in_place_.Valid()) RaiseLastError();
    return false;
  }
  // Windows gives no flush of a folder's entries; the rename lasts as the
  // file system keeps it.
  void SyncFolder() override {}
  void RemoveTemporary() override {
    file_.Drop();
    DeleteFileW(temp_.c_str());
  }
  std::unique_ptr<WritableFile> OpenInPlace() override {
    return RewriteInPlace(std::move(in_place_), target_, ending_);
  }

 private:
  // Gives the temporary file the target's name, replacing it, through the
  // handle that holds it; where the system cannot rename through a handle,
  // closes it and moves it by name.
  bool RenameThroughHandle() {
    const size_t name_bytes = target_.size() * sizeof(wchar_t);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(name_bytes);
    std::copy(target_.begin(), target_.end(), rename->FileName);
    if (SetFileInformationByHandle(file_.get(), FileRenameInfo, rename, DWORD(buffer.size()))) {
      file_.Drop();
      return true;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_INVALID_PARAMETER && code != ERROR_NOT_SUPPORTED &&
        code != ERROR_INVALID_FUNCTION && code != ERROR_CALL_NOT_IMPLEMENTED) {
      SetLastError(code);
      return false;
    }
    file_.Close();
    return MoveFileExW(temp_.c_str(), target_.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }

  const DataEnding ending_;
  Handle guard_;  // the old file, held against writers; invalid when there is none
  std::wstring target_;
  std::wstring temp_;
  Handle file_;
  Handle in_place_;
};

// Bits for a temporary file's name, different at each call and in each process.
uint64_t TemporaryBits() {
  static uint64_t calls = 0;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  uint64_t bits = static_cast<uint64_t>(now.QuadPart) ^ (uint64_t{GetCurrentProcessId()} << 40) ^
                  (++calls * 0x9E3779B97F4A7C15u);
  bits ^= bits >> 29;
  return bits * 0xBF58476D1CE4E5B9u;
}

// Removes the temporary files that saves of `target` ended before their end
// left behind. A save in progress holds its own open without letting it be
// deleted, so only leftovers go.
void RemoveLeftoverTemporaries(const std::wstring& target) {
  const std::wstring folder = FolderOf(target), base = target.substr(folder.size());
  const std::string base_bytes = ToUtf8(base);
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"." + base + L".*.tmp").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (IsTemporaryName(ToUtf8(found.cFileName), base_bytes) &&
        !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
      DeleteFileW((folder + found.cFileName).c_str());
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

// The final path of an open file or folder, without the "\\?\" prefix.
std::wstring FinalPathOf(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetFinalPathNameByHandleW(handle, path.data(), DWORD(path.size()), 0);
    if (n == 0) RaiseLastError();
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(n);
  }
  if (path.starts_with(L"\\\\?\\")) path.erase(0, 4);
  return path;
}

// A mount file that is a symbolic link is written in place through it, so the
// link stays, where its target lies in the folder or below it; a link that
// leads out is refused (5), and so is one whose target is missing.
void RefuseALinkLeadingOut(HANDLE target_file, const std::wstring& folder) {
  Handle dir(CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!dir.Valid()) RaiseLastError();
  std::wstring inside = FinalPathOf(dir.get());
  if (!inside.ends_with(L'\\')) inside += L'\\';
  const std::wstring final_path = FinalPathOf(target_file);
  if (final_path.size() <= inside.size() ||
      CompareStringOrdinal(final_path.c_str(), int(inside.size()), inside.c_str(),
                           int(inside.size()), TRUE) != CSTR_EQUAL) {
    RaiseError(kAccessDenied);
  }
}

}  // namespace

// Raises what opening `name` for writing in place would raise.
std::unique_ptr<WritableFile> OpenReplacement(const std::string& name, const DataEnding& ending) {
  const std::wstring wide_name = FromAnsi(name);
  Handle guard = OpenAsTheWriter(wide_name);
  if (!guard.Valid() && GetLastError() != ERROR_FILE_NOT_FOUND) RaiseLastError();
  // Full paths from here, so the names hold whatever the current directory.
  std::wstring target = FullPath(wide_name);
  const std::wstring folder = FolderOf(target);
  const DWORD link_attributes = GetFileAttributesW(target.c_str());
  const bool is_link = link_attributes != INVALID_FILE_ATTRIBUTES &&
                       (link_attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  // A link whose target is missing: where it leads cannot be checked.
  if (is_link && !guard.Valid()) RaiseError(kAccessDenied);
  if (guard.Valid()) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(guard.get(), &info)) RaiseLastError();
    // Writing a hidden or system file over is refused, as CREATE_ALWAYS
    // with normal attributes refuses it; and a read-only one also where the
    // system lets this user open it for writing (Wine run by root).
    if (info.dwFileAttributes &
        (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY)) {
      RaiseError(kAccessDenied);
    }
    if (is_link) {
      RefuseALinkLeadingOut(guard.get(), folder);
      return RewriteInPlace(std::move(guard), target, ending);
    }
    // A file of several names (a hard link) stays the one file they name.
    if (info.nNumberOfLinks > 1) return RewriteInPlace(std::move(guard), target, ending);
    // Keep the name as the folder spells it ("KEL.INI" stays "KEL.INI").
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(target.c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      target = folder + found.cFileName;
      FindClose(find);
    }
  }
  RemoveLeftoverTemporaries(target);
  std::wstring temp;
  Handle file;
  DWORD refused = ERROR_SUCCESS;
  const std::string base = ToUtf8(target.substr(folder.size()));
  for (int attempt = 0; !file.Valid() && refused == ERROR_SUCCESS; ++attempt) {
    temp = folder + FromUtf8(TemporaryName(base, TemporaryBits()));
    // Shared for reading only: while it is open no other save can remove it.
    file.Reset(CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid() && (GetLastError() != ERROR_FILE_EXISTS || attempt >= 100)) {
      refused = GetLastError();
    }
  }
  if (refused == ERROR_ACCESS_DENIED && guard.Valid()) {
    return RewriteInPlace(std::move(guard), target, ending);
  }
  if (refused != ERROR_SUCCESS) RaiseError(refused);
  return std::make_unique<RenamingFile>(std::make_unique<Win32RenamingSteps>(
      std::move(guard), std::move(target), std::move(temp), std::move(file), ending));
}

}  // namespace platform::win32

// SPDX-License-Identifier: MIT
// The file system on Win32. Every failure raises EInOutError with the code
// GetLastError gives: Windows codes need no mapping.
//
// The mount file is read with read access, shared for reading, open existing.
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
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/in_place_file.h"
#include "platform/file_name_rules.h"
#include "platform/renaming_file.h"
#include "platform/win32/win32_io.h"

namespace platform {
namespace {

using win32::RaiseError;
using win32::RaiseLastError;

// The paths the save builds are wide, so that a folder of any name works; the
// name it is given is in the ANSI code page, as the mount file's names are.
std::wstring FromAnsi(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  if (n <= 0) RaiseLastError();
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), n);
  return wide;
}

// UTF-8 and back, for names compared and built as bytes (the temporary
// names) and for the current directory; every wide name has a UTF-8 spelling.
std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(std::max(n, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::wstring FromUtf8(const std::string& bytes) {
  if (bytes.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  std::wstring wide(size_t(std::max(n, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), wide.data(), n);
  return wide;
}

// The folder part of a full path, with its trailing separator.
std::wstring FolderOf(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring FullPath(const std::wstring& name) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetFullPathNameW(name.c_str(), DWORD(path.size()), path.data(), nullptr);
    if (n == 0) RaiseLastError();
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(n);
  }
}

// Owns a handle and closes it when dropped.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Drop(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}

  HANDLE get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Drop() { Reset(INVALID_HANDLE_VALUE); }
  void Reset(HANDLE handle) {
    if (Valid()) CloseHandle(handle_);
    handle_ = handle;
  }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  // Closes now; raises the error of a failed close.
  void Close() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) RaiseLastError();
  }

 private:
  HANDLE handle_;
};

// Reads no more than the `size` bytes the file had when opened.
class Win32ReadableFile : public ReadableFile {
 public:
  Win32ReadableFile(Handle file, uint64_t size) : file_(std::move(file)), left_(size) {}

  size_t Read(char* buf, size_t n) override {
    DWORD got = 0;
    DWORD want = DWORD(std::min<uint64_t>({n, uint64_t{1} << 30, left_}));
    if (want == 0) return 0;
    if (!ReadFile(file_.get(), buf, want, &got, nullptr)) RaiseLastError();
    left_ -= got;
    return got;
  }

  void Close() override {
    if (file_.Valid()) file_.Close();
  }

 private:
  Handle file_;
  uint64_t left_;
};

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

// `file`, opened as the writer opens it, written over in place.
std::unique_ptr<WritableFile> RewriteInPlace(Handle file, const std::wstring& path) {
  std::string old_bytes = ReadWholeFile(path);
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  return std::make_unique<InPlaceFile>(std::make_unique<Win32InPlaceSteps>(std::move(file)),
                                       std::move(old_bytes), system.dwPageSize);
}

// The steps of a replacement by renaming. The temporary file is open, shared
// for reading only, from its creation until it has taken the file's name
// (renamed through that same handle), so no other save's clean-up can remove
// it meanwhile.
class Win32RenamingSteps : public RenamingSteps {
 public:
  Win32RenamingSteps(Handle guard, std::wstring target, std::wstring temp, Handle file)
      : guard_(std::move(guard)),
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
    return RewriteInPlace(std::move(in_place_), target_);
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

// Raises what opening `name` for writing in place would raise.
std::unique_ptr<WritableFile> OpenReplacement(const std::string& name) {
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
      return RewriteInPlace(std::move(guard), target);
    }
    // A file of several names (a hard link) stays the one file they name.
    if (info.nNumberOfLinks > 1) return RewriteInPlace(std::move(guard), target);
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
    return RewriteInPlace(std::move(guard), target);
  }
  if (refused != ERROR_SUCCESS) RaiseError(refused);
  return std::make_unique<RenamingFile>(std::make_unique<Win32RenamingSteps>(
      std::move(guard), std::move(target), std::move(temp), std::move(file)));
}

class Win32FileSystem : public FileSystem {
 public:
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& name) override {
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) RaiseLastError();
    Handle file(handle);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) RaiseLastError();
    if (static_cast<uint64_t>(size.QuadPart) > kReadableFileSizeLimit) RaiseError(kFileTooLarge);
    return std::make_unique<Win32ReadableFile>(std::move(file),
                                               static_cast<uint64_t>(size.QuadPart));
  }

  std::unique_ptr<WritableFile> OpenForReplacing(const std::string& name) override {
    return OpenReplacement(name);
  }

  // The directory in UTF-8, so that a folder of any name comes back whole
  // (the ANSI code page would turn what it cannot spell into '?').
  std::string CurrentDirectory() override {
    std::wstring dir(MAX_PATH, L'\0');
    for (;;) {
      DWORD n = GetCurrentDirectoryW(DWORD(dir.size()), dir.data());
      if (n == 0) RaiseLastError();
      if (n < dir.size()) {
        dir.resize(n);
        return ToUtf8(dir);
      }
      dir.resize(n);  // n counts the terminating NUL when the buffer is short
    }
  }

  void SetCurrentDirectory(const std::string& dir) override {
    if (!SetCurrentDirectoryW(FromUtf8(dir).c_str())) RaiseLastError();
  }

  NameList FindFiles(const std::string& mask) override {
    NameList names;
    std::string_view name_mask = std::string_view(mask).substr(mask.find_last_of("\\/:") + 1);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(Widen(mask).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
      DWORD code = GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return names;
      RaiseError(code);
    }
    constexpr DWORD kLeftOut =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    std::string name;
    do {
      if (found.dwFileAttributes & kLeftOut) continue;
      if (!NarrowExactly(found.cFileName, &name) || !MaskMatches(name_mask, name)) continue;
      try {
        names.push_back(name);
      } catch (...) {
        FindClose(find);
        throw;
      }
    } while (FindNextFileW(find, &found));
    DWORD code = GetLastError();
    FindClose(find);
    if (code != ERROR_NO_MORE_FILES) RaiseError(code);
    return names;
  }

 private:
  // `text` (ASCII here: a mask) in UTF-16.
  static std::wstring Widen(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), int(wide.size()));
    if (n <= 0) RaiseLastError();
    wide.resize(size_t(n) - 1);
    return wide;
  }

  // The ANSI code page's bytes for `wide` in *narrow; false when a character
  // has none there (\u00E9 under 1251; \u0109 under 1252, which best fit
  // would turn into a plain c). The game could not open a file so named by
  // the name the mount file would hold.
  static bool NarrowExactly(const wchar_t* wide, std::string* narrow) {
    const UINT code_page = GetACP();
    const bool utf8 = code_page == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL used_default = FALSE;
    BOOL* lost = utf8 ? nullptr : &used_default;
    int n = WideCharToMultiByte(code_page, flags, wide, -1, nullptr, 0, nullptr, lost);
    if (n <= 0 || used_default) return false;
    narrow->assign(size_t(n), '\0');
    n = WideCharToMultiByte(code_page, flags, wide, -1, narrow->data(), n, nullptr, lost);
    if (n <= 0 || used_default) return false;
    narrow->resize(size_t(n) - 1);
    return true;
  }
};

}  // namespace

FileSystem& FileSystem::Default() {
  static Win32FileSystem file_system;
  return file_system;
}

}  // namespace platform

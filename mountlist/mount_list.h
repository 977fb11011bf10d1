// SPDX-License-Identifier: MIT
// Building the mount list from the mount file and the folder's package files,
// and saving its checked entries back. Knows no window: the list holder and
// the count label come in as small interfaces.
#ifndef KELINI_MOUNTLIST_MOUNT_LIST_H_
#define KELINI_MOUNTLIST_MOUNT_LIST_H_

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/name_list.h"

namespace mountlist {

// The holder of the mount list: entries (a text and a checked flag) in the
// order they were appended. Texts are kept whole, any length, NUL bytes
// included.
class MountList {
 public:
  virtual ~MountList() = default;
  virtual int Count() const = 0;
  // Valid until the list changes.
  virtual std::string_view Text(int i) const = 0;
  // Appends a copy of `text` as a new unchecked entry at the end and returns
  // its index. May raise platform::EOutOfResources("Unable to insert a line").
  virtual int Append(std::string_view text) = 0;
  // Appends name i of `names` as Append((*names)[i]) does. A list may keep a
  // share of `names` in place of a copy of the text: shared names never
  // change, and live as long as any share of them.
  virtual int AppendShared(const std::shared_ptr<const platform::NameList>& names, size_t i) {
    return Append((*names)[i]);
  }
  // Room for `entries` more entries, so that appending them copies no entry
  // held: a hint, which a list may ignore, and does where memory is short.
  virtual void Reserve(size_t entries) { static_cast<void>(entries); }
  virtual bool Checked(int i) const = 0;
  virtual void SetChecked(int i, bool checked) = 0;
};

// The count label.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void SetText(const std::string& text) = 0;
};

// The package files of the folder.
class PackageNames {
 public:
  virtual ~PackageNames() = default;
  // The names in scan order, shared: they never change, and live as long as
  // any share of them. Asking is the moment they are read; raises the scan's
  // error.
  virtual std::shared_ptr<const platform::NameList> Names() = 0;
};

// The mask of the package files: names that end in ".kel", in any letter case.
// Every road to a folder's package files (the main window's file list, the
// tests, the fuzzer, the benchmarks) is platform::ScanDirectory with it.
inline constexpr char kPackageMask[] = "*.kel";

// What the build learnt of the mount file that a save must know: whether a
// mount file exists that could not be read whole (refused, held by another
// program, a read failing midway, the list refusing a name). Its entries were
// never all shown, so a save may not write over them.
class MountFileRead {
 public:
  // True after a failed read of an existing mount file. A missing one is no
  // failure here: the save may create it.
  bool Failed() const { return failure_ != nullptr; }
  // Raises the failed read's error again; does nothing when there was none.
  void RaiseIfFailed() const;

 private:
  friend void BuildMountList(MountList&, TextSink&, int&, PackageNames&, MountFileRead&,
                             platform::FileSystem&);
  std::exception_ptr failure_;
};

// Builds the list when `loaded` is not 1: the mount file's count line goes to
// `count_label`, its non-empty name lines become checked entries, then the
// package files no entry names are appended unchecked, the count label shows
// the number of entries and `loaded` becomes 1. An error (the I/O error, the
// list's "Unable to insert a line") ends the build where it arose; what was
// added stays, `loaded` stays as it was, and the mount file is released. An
// error while the mount file is opened (other than its absence) or read is
// also kept in `read`.
void BuildMountList(MountList& list, TextSink& count_label, int& loaded, PackageNames& scan,
                    MountFileRead& read,
                    platform::FileSystem& fs = platform::FileSystem::Default());
// As above, for a caller that does not save afterwards.
void BuildMountList(MountList& list, TextSink& count_label, int& loaded, PackageNames& scan,
                    platform::FileSystem& fs = platform::FileSystem::Default());

// Appends, unchecked and in scan order, each name of `scan` that can be one
// line of the mount file (FitsOnALine) and matches no entry of `list` by
// NamesMatch, the names appended here included.
void MergeDirectoryNames(MountList& list, PackageNames& scan);

// True when a and b are equal once a to z are folded to A to Z; no other
// folding, no trimming. Where names are held in a double-byte code page
// (Windows under 932, 936, 949, 950), the byte after a lead byte belongs to
// its character and is never folded.
bool NamesMatch(std::string_view a, std::string_view b);

// The number of checked entries.
int CountChecked(const MountList& list);

// Rewrites the mount file: the number of checked entries, then each checked
// entry's text, in list order. Raises the I/O error; the mount file then
// holds its old bytes.
void SaveMountList(const MountList& list,
                   platform::FileSystem& fs = platform::FileSystem::Default());
// As above after a build: where `read` failed, writes nothing and raises the
// read's error again, so that the mount file keeps entries never shown.
void SaveMountList(const MountList& list, const MountFileRead& read,
                   platform::FileSystem& fs = platform::FileSystem::Default());

}  // namespace mountlist

#endif  // KELINI_MOUNTLIST_MOUNT_LIST_H_

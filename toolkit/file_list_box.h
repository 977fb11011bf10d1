// SPDX-License-Identifier: MIT
// The file list box: the names of the files of one directory that match a
// mask, read once, when first asked, by platform::ScanDirectory. Its directory
// is the one current when it was created, as the file system spells it for
// itself (on Windows UTF-8): handed back to the scan, never shown.
#ifndef KELINI_TOOLKIT_FILE_LIST_BOX_H_
#define KELINI_TOOLKIT_FILE_LIST_BOX_H_

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/name_list.h"
#include "toolkit/control.h"

namespace toolkit {

class TFileListBox;

class TFileListItems {
 public:
  // The first ask reads the directory; raises the scan's EInOutError then.
  int Count() const;
  // Valid for the list box's lifetime, unless a new mask is set.
  std::string_view operator[](int i) const;
  // The names read, as Count() reads them, shared: they never change, and
  // live as long as any share of them, also past a new mask (the list box
  // then reads anew into a list of its own).
  std::shared_ptr<const platform::NameList> Shared() const;

 private:
  friend class TFileListBox;
  explicit TFileListItems(TFileListBox& owner) : owner_(owner) {}
  const platform::NameList& Names() const;

  TFileListBox& owner_;
  // Null until read.
  mutable std::shared_ptr<const platform::NameList> names_;
};

class TFileListBox : public TControl {
 public:
  // Remembers fs's current directory. The default file system is the OS's.
  // Where it has none (a folder removed while the program was started in it),
  // the first read raises the error that asking for it gave.
  explicit TFileListBox(TForm& form);
  TFileListBox(TForm& form, platform::FileSystem& fs);

  const std::string& Mask() const { return mask_; }
  // A different mask is used from the next read; a list already read is
  // read again at the next ask.
  void SetMask(std::string mask);
  const std::string& Directory() const { return directory_; }

  TFileListItems Items;

  bool IsWindowed() const override { return true; }
  void Paint(Painter& painter) override;

 private:
  friend class TFileListItems;
  platform::FileSystem& fs_;
  std::string directory_;
  std::exception_ptr no_directory_;
  std::string mask_ = "*.*";
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_FILE_LIST_BOX_H_

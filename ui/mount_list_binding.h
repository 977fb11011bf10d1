// SPDX-License-Identifier: MIT
// Binds the main window's controls to the mount list operations, which know
// no window: the check list holds the mount list, the count label takes its
// text, and the hidden file list gives the directory scan, whose names the
// check list keeps as shares rather than copies.
#ifndef KELINI_UI_MOUNT_LIST_BINDING_H_
#define KELINI_UI_MOUNT_LIST_BINDING_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "mountlist/mount_list.h"
#include "toolkit/check_list_box.h"
#include "toolkit/file_list_box.h"
#include "toolkit/label.h"

namespace ui {

class CheckListMountList : public mountlist::MountList {
 public:
  explicit CheckListMountList(toolkit::TCheckListBox& list) : list_(list) {}
  int Count() const override { return list_.Items.Count(); }
  std::string_view Text(int i) const override { return list_.Items[i]; }
  int Append(std::string_view text) override { return list_.Items.Add(text); }
  int AppendShared(const std::shared_ptr<const platform::NameList>& names, size_t i) override {
    return list_.Items.AddShared(names, i);
  }
  void Reserve(size_t entries) override { list_.Items.Reserve(entries); }
  bool Checked(int i) const override { return list_.Checked(i); }
  void SetChecked(int i, bool checked) override { list_.SetChecked(i, checked); }

 private:
  toolkit::TCheckListBox& list_;
};

class LabelTextSink : public mountlist::TextSink {
 public:
  explicit LabelTextSink(toolkit::TLabel& label) : label_(label) {}
  void SetText(const std::string& text) override { label_.SetCaption(text); }

 private:
  toolkit::TLabel& label_;
};

class FileListPackageNames : public mountlist::PackageNames {
 public:
  explicit FileListPackageNames(toolkit::TFileListBox& files) : files_(files) {}
  std::shared_ptr<const platform::NameList> Names() override { return files_.Items.Shared(); }

 private:
  toolkit::TFileListBox& files_;
};

}  // namespace ui

#endif  // KELINI_UI_MOUNT_LIST_BINDING_H_

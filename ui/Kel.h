// SPDX-License-Identifier: MIT
// The main window: the skinned mount list with its count, the painted OK
// button that saves it, and the sun icon that opens the About window.
#ifndef KELINI_UI_KEL_H_
#define KELINI_UI_KEL_H_

#include <cstdint>
#include <string>

#include "mountlist/mount_list.h"
#include "toolkit/application.h"
#include "toolkit/check_list_box.h"
#include "toolkit/file_list_box.h"
#include "toolkit/form.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "ui/layout.h"

namespace ui {

class TForm1 : public toolkit::TForm {
 public:
  explicit TForm1(toolkit::TApplication& application);

  toolkit::TLabel* Label1;              // the heading
  toolkit::TLabel* Label2;              // the count label
  toolkit::TCheckListBox* ListBox1;     // the mount list
  toolkit::TImage* Image1;              // the background picture
  toolkit::TLabel* Label3;              // the instruction
  toolkit::TImage* Image3;              // the sun icon
  toolkit::TFileListBox* FileListBox1;  // the directory scan, never shown
  toolkit::TImage* Image2;              // the lit OK button

  // Builds the mount list at the first activation; a completed build is
  // never repeated.
  void FormActivate(toolkit::TObject* sender);
  // The hot-spot rule of the OK button.
  void Image1MouseMove(toolkit::TObject* sender, uint32_t shift, int x, int y);
  // Clicks on the background and on the lit button: while the button is lit,
  // writes the checked entries as the mount file and closes the window.
  // Raises the I/O error when the save fails; the window then stays. After a
  // failed read of an existing mount file, writes nothing and raises the
  // read's error again.
  void Image2Click(toolkit::TObject* sender);
  // Shows the About window modally.
  void Image3Click(toolkit::TObject* sender);

  // 0 until a build of the mount list has completed, then 1.
  int Loaded() const { return loaded_; }

 private:
  toolkit::TLabel* AddLabel(const layout::LabelPlace& place, const std::string& caption);

  int loaded_ = 0;
  mountlist::MountFileRead mount_file_read_;
};

// The main window, once the application has created it.
extern TForm1* Form1;

}  // namespace ui

#endif  // KELINI_UI_KEL_H_

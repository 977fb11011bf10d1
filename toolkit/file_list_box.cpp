// SPDX-License-Identifier: MIT
#include "toolkit/file_list_box.h"

#include "platform/exception.h"
#include "platform/scan_directory.h"
#include "toolkit/painter.h"
#include "toolkit/system_colors.h"
#include "toolkit/text_codec.h"

namespace toolkit {

const platform::NameList& TFileListItems::Names() const {
  if (!read_) {
    if (owner_.no_directory_ != nullptr) std::rethrow_exception(owner_.no_directory_);
    names_ = platform::ScanDirectory(owner_.fs_, owner_.directory_, owner_.mask_);
    read_ = true;
  }
  return names_;
}

int TFileListItems::Count() const { return static_cast<int>(Names().size()); }

std::string_view TFileListItems::operator[](int i) const {
  const platform::NameList& names = Names();
  if (i < 0 || i >= static_cast<int>(names.size())) {
    throw platform::Exception("List index out of bounds (" + std::to_string(i) + ")");
  }
  return names[i];
}

TFileListBox::TFileListBox(TForm& form) : TFileListBox(form, platform::FileSystem::Default()) {}

TFileListBox::TFileListBox(TForm& form, platform::FileSystem& fs)
    : TControl(form), Items(*this), fs_(fs) {
  try {
    directory_ = fs.CurrentDirectory();
  } catch (const platform::Exception&) {
    no_directory_ = std::current_exception();
  }
}

void TFileListBox::SetMask(std::string mask) {
  if (mask == mask_) return;
  mask_ = std::move(mask);
  if (Items.read_) {
    Items.read_ = false;
    Items.names_ = {};
  }
  Invalidate();
}

void TFileListBox::Paint(Painter& painter) {
  painter.SunkenFrame({0, 0, Width(), Height()});
  const Rect client{2, 2, Width() - 4, Height() - 4};
  painter.FillRect(client, kColorWindow);
  if (!Items.read_) return;  // painting never scans
  painter.Save();
  painter.ClipTo(client);
  const int line = Font().line_height;
  for (size_t i = 0; i < Items.names_.size() && int(i) * line < client.height; ++i) {
    painter.DrawText({client.left + 2, client.top + int(i) * line}, Font(),
                     DecodeForDisplay(Items.names_[i]));
  }
  painter.Restore();
}

}  // namespace toolkit

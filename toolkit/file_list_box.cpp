// SPDX-License-Identifier: MIT
#include "toolkit/file_list_box.h"

#include "platform/exception.h"
#include "platform/scan_directory.h"
#include "toolkit/painter.h"
#include "toolkit/system_colors.h"
#include "toolkit/text_codec.h"

namespace toolkit {

// Holds the file names of one directory for a list control and scans only when a caller asks.
// Counting, indexing and sharing all go through Shared, which fills the cached list; SetMask drops
// that list, and Paint draws only what is cached, so an unread list shows as an empty box.
const platform::NameList& TFileListItems::Names() const { return *Shared(); }

std::shared_ptr<const platform::NameList> TFileListItems::Shared() const {
  if (names_ == nullptr) {
    if (owner_.no_directory_ != nullptr) std::rethrow_exception(owner_.no_directory_);
    // Assigned only once the scan has returned, so a scan that throws leaves names_ null and the
    // next ask scans again.
    names_ = std::make_shared<const platform::NameList>(
        platform::ScanDirectory(owner_.fs_, owner_.directory_, owner_.mask_));
  }
  return names_;
}

int TFileListItems::Count() const { return static_cast<int>(Names().size()); }

std::string_view TFileListItems::operator[](int i) const {
  const platform::NameList& names = Names();
  // Tested while still signed, so -1 is rejected instead of becoming a huge position.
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
  Items.names_ = nullptr;
  Invalidate();
}

void TFileListBox::Paint(Painter& painter) {
  painter.SunkenFrame({0, 0, Width(), Height()});
  const Rect client{2, 2, Width() - 4, Height() - 4};
  painter.FillRect(client, kColorWindow);
  if (Items.names_ == nullptr) return;  // painting never scans
  const platform::NameList& names = *Items.names_;
  painter.Save();
  painter.ClipTo(client);
  const int line = Font().line_height;
  // Stops at the first row starting below the client area: at height 30 with 13-pixel lines, rows
  // at 0, 13 and 26 are drawn, and the clip cuts the third.
  for (size_t i = 0; i < names.size() && int(i) * line < client.height; ++i) {
    painter.DrawText({client.left + 2, client.top + int(i) * line}, Font(),
                     DecodeForDisplay(names[i]));
  }
  painter.Restore();
}

}  // namespace toolkit

// SPDX-License-Identifier: MIT
#include "ui/Kel.h"

#include "assets/assets.h"
#include "mountlist/mount_list.h"
#include "toolkit/system_colors.h"
#include "ui/hot_spot.h"
#include "ui/kel2.h"
#include "ui/layout.h"
#include "ui/mount_list_binding.h"
#include "ui/skin.h"

namespace ui {

// Assembles the main window from stacked pictures, labels and a check list, and ties their events
// to the mount list operations. Activation fills the check list and records the outcome in loaded_
// and mount_file_read_, and the save later takes that read result back. Pointer moves over the
// background show or hide Image2, and its visibility in turn decides whether a click saves and
// closes.
TForm1* Form1 = nullptr;

namespace {

constexpr toolkit::Color kAqua = toolkit::Rgb(0, 255, 255);

}  // namespace

// The heading, the count and the instruction: aqua bold text straight on the
// background picture, sized to its text from a fixed left edge.
toolkit::TLabel* TForm1::AddLabel(const layout::LabelPlace& place, const std::string& caption) {
  auto* label = Add<toolkit::TLabel>();
  label->SetBounds(place.left, place.top, 0, 0);
  label->SetFont(
      {.name = "MS Sans Serif", .line_height = place.line_height, .bold = true, .color = kAqua});
  label->SetTransparent(true);
  label->SetCaption(caption);
  return label;
}

TForm1::TForm1(toolkit::TApplication& application) : TForm(application) {
  MakeSkinnedWindow(*this, "ZRK3 Kel Manager", layout::kMainClient);
  SetFont({.name = "MS Sans Serif",
           .line_height = layout::kMainLineHeight,
           .color = toolkit::kColorWindowText});
  OnActivate = [this](toolkit::TObject* sender) { FormActivate(sender); };

  // Added bottom to top: each control paints over those added before it, and
  // the list boxes, windowed, over all of them.
  Image1 = AddPicture(*this, layout::kMainBackground, assets::MainBackground());
  Image1->OnMouseMove = [this](toolkit::TObject* sender, uint32_t shift, int x, int y) {
    Image1MouseMove(sender, shift, x, y);
  };
  Image1->OnClick = [this](toolkit::TObject* sender) { Image2Click(sender); };

  Label1 = AddLabel(layout::kHeading, "KEL Files...");
  Label2 = AddLabel(layout::kCount, "");
  Label3 = AddLabel(layout::kInstruction, "Check the ones you want mounted.");

  Image3 = AddPicture(*this, layout::kSunIcon, assets::SunIcon(), SeeThrough::kBottomLeftColour);
  Image3->OnClick = [this](toolkit::TObject* sender) { Image3Click(sender); };

  Image2 = AddPicture(*this, layout::kOkHighlight, assets::MainHighlight(),
                      SeeThrough::kBottomLeftColour);
  Image2->SetVisible(false);
  Image2->OnClick = [this](toolkit::TObject* sender) { Image2Click(sender); };

  FileListBox1 = Add<toolkit::TFileListBox>();
  SetBoundsOf(*FileListBox1, layout::kFileList);
  FileListBox1->SetVisible(false);
  FileListBox1->SetMask(mountlist::kPackageMask);

  ListBox1 = Add<toolkit::TCheckListBox>();
  SetBoundsOf(*ListBox1, layout::kMountList);
  ListBox1->SetColor(toolkit::kColorSilver);

  // The buttons painted into the pictures, for screen readers: a press is a
  // click in the hot-spot, or on the sun icon.
  AddPaintedPart({toolkit::PaintedPart::Kind::kButton, "OK", layout::kOkHotSpot.Area()});
  AddPaintedPart({toolkit::PaintedPart::Kind::kButton, "About", layout::kSunIcon});
}

// The adapters only hold references to the controls, so fresh ones serve each activation; what
// must outlast the call lives in loaded_ and mount_file_read_.
void TForm1::FormActivate(toolkit::TObject*) {
  CheckListMountList list(*ListBox1);
  LabelTextSink count_label(*Label2);
  FileListPackageNames scan(*FileListBox1);
  mountlist::BuildMountList(list, count_label, loaded_, scan, mount_file_read_);
}

void TForm1::Image1MouseMove(toolkit::TObject*, uint32_t, int x, int y) {
  // The bounds are strict, so x from 305 to 349 with y from 214 to 261 lights the button, while x
  // = 304 does not.
  FollowHotSpot(layout::kOkHotSpot, *Image2, x, y);
}

void TForm1::Image2Click(toolkit::TObject*) {
  if (!Image2->Visible()) return;
  // Saving comes before closing, so an error raised here skips Close() and leaves Image2 lit for
  // another click.
  mountlist::SaveMountList(CheckListMountList(*ListBox1), mount_file_read_);
  Close();
}

void TForm1::Image3Click(toolkit::TObject*) { Form2->ShowModal(); }

}  // namespace ui

#include "ui/Kel.h"

#include "assets/assets.h"
#include "mountlist/mount_list.h"
#include "toolkit/system_colors.h"
#include "ui/hot_spot.h"
#include "ui/kel2.h"
#include "ui/mount_list_binding.h"

namespace ui {

TForm1* Form1 = nullptr;

namespace {

constexpr toolkit::Color kAqua = toolkit::Rgb(0, 255, 255);

toolkit::FontSpec LabelFont(int line_height) {
  return {.name = "MS Sans Serif", .line_height = line_height, .bold = true, .color = kAqua};
}

}  // namespace

TForm1::TForm1(toolkit::TApplication& application) : TForm(application) {
  SetCaption("ZRK3 Kel Manager");
  SetBorderStyle(toolkit::BorderStyle::kNone);
  SetBorderIcons({});
  SetClientWidth(394);
  SetClientHeight(289);
  SetFont({.name = "MS Sans Serif", .line_height = 13, .color = toolkit::kColorWindowText});
  OnActivate = [this](toolkit::TObject* sender) { FormActivate(sender); };

  // Bottom to top, as the layout stacks them; the list boxes lie above all.
  Image1 = Add<toolkit::TImage>();
  Image1->SetBounds(0, 0, 393, 289);
  Image1->Picture().LoadFromBmp(assets::MainBackground());
  Image1->OnMouseMove = [this](toolkit::TObject* sender, uint32_t shift, int x, int y) {
    Image1MouseMove(sender, shift, x, y);
  };
  Image1->OnClick = [this](toolkit::TObject* sender) { Image2Click(sender); };

  Label1 = Add<toolkit::TLabel>();
  Label1->SetBounds(16, 16, 0, 0);
  Label1->SetFont(LabelFont(24));
  Label1->SetTransparent(true);
  Label1->SetCaption("KEL Files...");

  Label2 = Add<toolkit::TLabel>();
  Label2->SetBounds(144, 20, 0, 0);
  Label2->SetFont(LabelFont(20));
  Label2->SetTransparent(true);
  Label2->SetCaption("");

  Label3 = Add<toolkit::TLabel>();
  Label3->SetBounds(16, 256, 0, 0);
  Label3->SetFont(LabelFont(16));
  Label3->SetTransparent(true);
  Label3->SetCaption("Check the ones you want mounted.");

  Image3 = Add<toolkit::TImage>();
  Image3->SetBounds(360, 16, 17, 17);
  Image3->Picture().LoadFromBmp(assets::SunIcon());
  Image3->SetTransparent(true);
  Image3->OnClick = [this](toolkit::TObject* sender) { Image3Click(sender); };

  Image2 = Add<toolkit::TImage>();
  Image2->SetBounds(296, 205, 73, 73);
  Image2->Picture().LoadFromBmp(assets::MainHighlight());
  Image2->SetTransparent(true);
  Image2->SetVisible(false);
  Image2->OnClick = [this](toolkit::TObject* sender) { Image2Click(sender); };

  FileListBox1 = Add<toolkit::TFileListBox>();
  FileListBox1->SetBounds(256, 144, 145, 57);
  FileListBox1->SetVisible(false);
  FileListBox1->SetMask("*.kel");

  ListBox1 = Add<toolkit::TCheckListBox>();
  ListBox1->SetBounds(16, 48, 177, 201);
  ListBox1->SetColor(toolkit::kColorSilver);
}

void TForm1::FormActivate(toolkit::TObject*) {
  CheckListMountList list(*ListBox1);
  LabelTextSink count_label(*Label2);
  FileListPackageNames scan(*FileListBox1);
  mountlist::BuildMountList(list, count_label, loaded_, scan);
}

void TForm1::Image1MouseMove(toolkit::TObject*, uint32_t, int x, int y) {
  FollowHotSpot(kOkButtonHotSpot, *Image2, x, y);
}

void TForm1::Image2Click(toolkit::TObject*) {
  if (!Image2->Visible()) return;
  mountlist::SaveMountList(CheckListMountList(*ListBox1));
  Close();
}

void TForm1::Image3Click(toolkit::TObject*) { Form2->ShowModal(); }

}  // namespace ui

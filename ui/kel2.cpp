// SPDX-License-Identifier: MIT
#include "ui/kel2.h"

#include "assets/assets.h"
#include "ui/hot_spot.h"
#include "ui/skin.h"

namespace ui {

TForm2* Form2 = nullptr;

TForm2::TForm2(toolkit::TApplication& application) : TForm(application) {
  SetCaption("Form2");
  SetBorderStyle(toolkit::BorderStyle::kNone);
  SetBorderIcons({});
  SetClientWidth(377);
  SetClientHeight(234);

  Image1 = AddPicture(*this, {0, 0, 377, 233}, assets::AboutBackground());
  Image1->OnMouseMove = [this](toolkit::TObject* sender, uint32_t shift, int x, int y) {
    Image1MouseMove(sender, shift, x, y);
  };

  Image2 = AddPicture(*this, {319, 184, 50, 41}, assets::AboutHighlight());
  Image2->SetVisible(false);
  Image2->OnClick = [this](toolkit::TObject* sender) { Image2Click(sender); };
}

void TForm2::Image1MouseMove(toolkit::TObject*, uint32_t, int x, int y) {
  FollowHotSpot(kAboutButtonHotSpot, *Image2, x, y);
}

void TForm2::Image2Click(toolkit::TObject*) {
  Image2->SetVisible(false);
  Close();
}

}  // namespace ui

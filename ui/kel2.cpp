// SPDX-License-Identifier: MIT
#include "ui/kel2.h"

#include "assets/assets.h"
#include "ui/hot_spot.h"
#include "ui/layout.h"
#include "ui/skin.h"

namespace ui {

// Builds the About window from two stacked pictures: pointer moves over the background show or
// hide the lit button, and a click on that button closes the window.
TForm2* Form2 = nullptr;

TForm2::TForm2(toolkit::TApplication& application) : TForm(application) {
  MakeSkinnedWindow(*this, "Form2", layout::kAboutClient);

  Image1 = AddPicture(*this, layout::kAboutBackground, assets::AboutBackground());
  Image1->OnMouseMove = [this](toolkit::TObject* sender, uint32_t shift, int x, int y) {
    Image1MouseMove(sender, shift, x, y);
  };

  // Added after the background so that it lies above it, and drawn opaque because no see-through
  // argument is passed.
  Image2 = AddPicture(*this, layout::kAboutHighlight, assets::AboutHighlight());
  Image2->SetVisible(false);
  Image2->OnClick = [this](toolkit::TObject* sender) { Image2Click(sender); };

  // What the banner says and its button, for screen readers.
  using Kind = toolkit::PaintedPart::Kind;
  AddPaintedPart({Kind::kText, layout::kAboutTitleText, layout::kAboutTitle});
  AddPaintedPart({Kind::kText, layout::kAboutCreditText, layout::kAboutCredit});
  AddPaintedPart({Kind::kButton, "Close", layout::kAboutHotSpot.Area()});
}

void TForm2::Image1MouseMove(toolkit::TObject*, uint32_t, int x, int y) {
  // The hot-spot's edges are exclusive, so the button lights for x from 319 to 359 and y from 185
  // to 216.
  FollowHotSpot(layout::kAboutHotSpot, *Image2, x, y);
}

void TForm2::Image2Click(toolkit::TObject*) {
  Image2->SetVisible(false);
  Close();
}

}  // namespace ui

#include "ui/kel2.h"

#include "assets/assets.h"
#include "ui/hot_spot.h"

namespace ui {

TForm2* Form2 = nullptr;

TForm2::TForm2(toolkit::TApplication& application) : TForm(application) {
  SetCaption("Form2");
  SetBorderStyle(toolkit::BorderStyle::kNone);
  SetBorderIcons({});
  SetClientWidth(377);
  SetClientHeight(234);

  Image1 = Add<toolkit::TImage>();
  Image1->SetBounds(0, 0, 377, 233);
  Image1->Picture().LoadFromBmp(assets::AboutBackground());
  Image1->OnMouseMove = [this](toolkit::TObject* sender, uint32_t shift, int x, int y) {
    Image1MouseMove(sender, shift, x, y);
  };

  Image2 = Add<toolkit::TImage>();
  Image2->SetBounds(319, 184, 50, 41);
  Image2->Picture().LoadFromBmp(assets::AboutHighlight());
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

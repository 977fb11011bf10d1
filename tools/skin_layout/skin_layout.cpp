// SPDX-License-Identifier: MIT
// Prints where things lie in the two windows (ui/layout.h), for the scripts
// that point at the running program and look at it (the end-to-end tests,
// scripts/run.sh): one line a name, the name then its numbers, in client
// pixels. Points are "X Y", rectangles "X Y WIDTH HEIGHT", sizes "WIDTH
// HEIGHT". Rows count from 0, the list scrolled to the top.
//
//   main-client, about-client            the windows' client sizes
//   ok-button, about-button, sun-icon    points inside them (their middles)
//   ok-hot-spot                          LEFT TOP RIGHT BOTTOM, held strictly
//   ok-highlight, about-highlight        the lit copies' controls
//   ok-highlight-shown, about-highlight-shown, sun-icon-shown
//                                        the parts of those controls and of
//                                        the sun icon's that show a picture
//   window-colour-column                 the main client's column beyond the
//                                        background picture
//   check-box.R                          the first pixel inside row R's box
//   tick.R                               the box's middle, which a tick covers
#include <cstdio>
#include <initializer_list>
#include <string>

#include "toolkit/check_list_box.h"
#include "toolkit/geometry.h"
#include "ui/layout.h"

namespace {

namespace layout = ui::layout;

// The rows the list shows without scrolling.
constexpr int kRows = 15;
// The check box's white inside lies within its 2-pixel sunken frame.
constexpr int kBoxFrame = 2;

void Print(const std::string& name, std::initializer_list<int> numbers) {
  std::printf("%s", name.c_str());
  for (int n : numbers) std::printf(" %d", n);
  std::printf("\n");
}
void Print(const std::string& name, toolkit::Point p) { Print(name, {p.x, p.y}); }
void Print(const std::string& name, toolkit::Size s) { Print(name, {s.width, s.height}); }
void Print(const std::string& name, const toolkit::Rect& r) {
  Print(name, {r.left, r.top, r.width, r.height});
}
// The part of a picture control that its picture, drawn at its top-left,
// covers.
toolkit::Rect Shown(const toolkit::Rect& control, toolkit::Size picture) {
  return control.Intersect({control.left, control.top, picture.width, picture.height});
}
toolkit::Point Middle(const toolkit::Rect& r) {
  return {r.left + r.width / 2, r.top + r.height / 2};
}
toolkit::Point Middle(const layout::HotSpot& h) {
  return {(h.left + h.right) / 2, (h.top + h.bottom) / 2};
}

// Row i's check box in the mount list while the list shows its first row
// at the top, as the check list draws it.
toolkit::Rect MountListCheckBox(int i) {
  using toolkit::TCheckListBox;
  const toolkit::Rect& list = layout::kMountList;
  return {list.left + TCheckListBox::kFrameWidth + TCheckListBox::kCheckBoxLeft,
          list.top + TCheckListBox::kFrameWidth + i * layout::kMainLineHeight,
          TCheckListBox::kCheckBoxSize, TCheckListBox::kCheckBoxSize};
}

}  // namespace

int main() {
  Print("main-client", layout::kMainClient);
  Print("about-client", layout::kAboutClient);
  Print("ok-button", Middle(layout::kOkHotSpot));
  Print("about-button", Middle(layout::kAboutHotSpot));
  Print("sun-icon", Middle(layout::kSunIcon));
  const layout::HotSpot& hot_spot = layout::kOkHotSpot;
  Print("ok-hot-spot", {hot_spot.left, hot_spot.top, hot_spot.right, hot_spot.bottom});
  Print("ok-highlight", layout::kOkHighlight);
  Print("about-highlight", layout::kAboutHighlight);
  const int ok_picture = layout::kOkHighlightPictureSize;
  Print("ok-highlight-shown", Shown(layout::kOkHighlight, {ok_picture, ok_picture}));
  Print("about-highlight-shown", Shown(layout::kAboutHighlight, layout::kAboutHighlightPicture));
  Print("sun-icon-shown", Shown(layout::kSunIcon, layout::kSunIconPicture));
  Print("window-colour-column", {layout::kMainBackground.Right()});
  for (int row = 0; row < kRows; ++row) {
    const toolkit::Rect box = MountListCheckBox(row);
    Print("check-box." + std::to_string(row), {box.left + kBoxFrame, box.top + kBoxFrame});
    Print("tick." + std::to_string(row), Middle(box));
  }
  return 0;
}

// SPDX-License-Identifier: MIT
// Where everything lies in the two windows, in client pixels: the picture
// controls and the pictures' sizes, the painted buttons and their hot-spots,
// the list and the labels. The forms place their controls by it, the skin
// generator draws the pictures to fit it, and the tests look where it says.
#ifndef KELINI_UI_LAYOUT_H_
#define KELINI_UI_LAYOUT_H_

#include "toolkit/check_list_box.h"
#include "toolkit/geometry.h"

namespace ui::layout {

// Bounds in the background picture's pixels, compared strictly.
struct HotSpot {
  int left;
  int top;
  int right;
  int bottom;

  constexpr bool Holds(int x, int y) const {
    return x > left && y > top && x < right && y < bottom;
  }
  constexpr toolkit::Point Centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
  // The pixels it holds.
  constexpr toolkit::Rect Area() const {
    return {left + 1, top + 1, right - left - 1, bottom - top - 1};
  }
};

// A label's place: its left edge, its top and its font's line height.
struct LabelPlace {
  int left;
  int top;
  int line_height;
};

// ---- The main window ----

inline constexpr toolkit::Size kMainClient{394, 289};
// The background picture is 393 x 292; its control shows the top 289 rows,
// and the client's last column is the window colour.
inline constexpr toolkit::Size kMainBackgroundPicture{393, 292};
inline constexpr toolkit::Rect kMainBackground{0, 0, 393, 289};
// The window's font: the list's rows are one line high.
inline constexpr int kMainLineHeight = 13;

inline constexpr LabelPlace kHeading{16, 16, 24};
inline constexpr LabelPlace kCount{144, 20, 20};
inline constexpr LabelPlace kInstruction{16, 256, 16};

// The round OK button, drawn around its centre with red letters in a box;
// the lit copy is a 71 x 71 picture (white around the button is
// see-through) in a larger control at the same corner.
inline constexpr float kOkCentreX = 331.5f, kOkCentreY = 238.0f;
inline constexpr float kOkRingRadius = 32.4f;
inline constexpr toolkit::Rect kOkLetters{315, 231, 30, 15};
inline constexpr toolkit::Rect kOkHighlight{296, 205, 73, 73};
inline constexpr int kOkHighlightPictureSize = 71;
inline constexpr HotSpot kOkHotSpot{304, 213, 350, 262};

// The sun icon: a 32 x 16 picture of two glyphs, the control showing the
// left one; purple is see-through.
inline constexpr toolkit::Rect kSunIcon{360, 16, 17, 17};
inline constexpr toolkit::Size kSunIconPicture{32, 16};

// The check list of the mount list, and the hidden file list.
inline constexpr toolkit::Rect kMountList{16, 48, 177, 201};
inline constexpr toolkit::Rect kFileList{256, 144, 145, 57};

// Row i of the mount list while it shows its first row at the top, and that
// row's check box, as the check list draws them.
constexpr toolkit::Rect MountListRow(int i) {
  constexpr int kFrame = toolkit::TCheckListBox::kFrameWidth;
  return {kMountList.left + kFrame, kMountList.top + kFrame + i * kMainLineHeight,
          kMountList.width - 2 * kFrame, kMainLineHeight};
}
constexpr toolkit::Rect MountListCheckBox(int i) {
  constexpr int kSize = toolkit::TCheckListBox::kCheckBoxSize;
  const toolkit::Rect row = MountListRow(i);
  return {row.left + toolkit::TCheckListBox::kCheckBoxLeft, row.top, kSize, kSize};
}

// ---- The About window ----

inline constexpr toolkit::Size kAboutClient{377, 234};
// The background picture's size; the client's bottom row is the window colour.
inline constexpr toolkit::Rect kAboutBackground{0, 0, 377, 233};
// The lettering on the banner, and what it says.
inline constexpr toolkit::Rect kAboutTitle{19, 54, 340, 38};
inline constexpr toolkit::Rect kAboutCredit{88, 102, 203, 30};
inline constexpr const char* kAboutTitleText = "Kel Ini Manager for ZRK3";
inline constexpr const char* kAboutCreditText = "Made for ZRK3 players";

// The blue button; the lit copy is a 44 x 35 picture in a larger control.
inline constexpr toolkit::Rect kBlueButton{318, 183, 45, 36};
inline constexpr toolkit::Rect kAboutHighlight{319, 184, 50, 41};
inline constexpr toolkit::Size kAboutHighlightPicture{44, 35};
inline constexpr HotSpot kAboutHotSpot{318, 184, 360, 217};

}  // namespace ui::layout

#endif  // KELINI_UI_LAYOUT_H_

// SPDX-License-Identifier: MIT
// Where everything lies in the two windows, in client pixels: the picture
// controls and the pictures' sizes, the hot-spots of the painted buttons,
// the list and the labels. The forms place their controls by it, the skin
// generator draws the pictures to fit it (what only the pictures hold, such
// as the buttons' own shapes, is tools/skingen/painted_geometry.h's), and
// the tests look where it says.
#ifndef KELINI_UI_LAYOUT_H_
#define KELINI_UI_LAYOUT_H_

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

// The round OK button's lit copy: a 71 x 71 picture (white around the
// button is see-through) in a larger control.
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

// ---- The About window ----

inline constexpr toolkit::Size kAboutClient{377, 234};
// The background picture's size; the client's bottom row is the window colour.
inline constexpr toolkit::Rect kAboutBackground{0, 0, 377, 233};
// The lettering on the banner, and what it says (painted into the picture,
// and read to screen readers).
inline constexpr toolkit::Rect kAboutTitle{19, 54, 340, 38};
inline constexpr toolkit::Rect kAboutCredit{88, 102, 203, 30};
inline constexpr const char* kAboutTitleText = "Kel Ini Manager for ZRK3";
inline constexpr const char* kAboutCreditText = "Made for ZRK3 players";

// The blue button's lit copy: a 44 x 35 picture in a larger control.
inline constexpr toolkit::Rect kAboutHighlight{319, 184, 50, 41};
inline constexpr toolkit::Size kAboutHighlightPicture{44, 35};
inline constexpr HotSpot kAboutHotSpot{318, 184, 360, 217};

}  // namespace ui::layout

#endif  // KELINI_UI_LAYOUT_H_

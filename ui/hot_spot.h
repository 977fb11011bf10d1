// SPDX-License-Identifier: MIT
// The hot-spot rule of the painted buttons: while the pointer moves over the
// background picture, the highlight picture is shown exactly when the pointer
// is strictly inside the hot-spot. Both windows use it, each with its bounds.
#ifndef KELINI_UI_HOT_SPOT_H_
#define KELINI_UI_HOT_SPOT_H_

#include "toolkit/image.h"

namespace ui {

// Bounds in the background picture's pixels, compared strictly.
struct HotSpot {
  int left;
  int top;
  int right;
  int bottom;

  bool Holds(int x, int y) const { return x > left && y > top && x < right && y < bottom; }
};

// The main window's round OK button and the About window's blue button.
inline constexpr HotSpot kOkButtonHotSpot{304, 213, 350, 262};
inline constexpr HotSpot kAboutButtonHotSpot{318, 184, 360, 217};

// One set of the highlight's visibility per pointer move; no other state.
inline void FollowHotSpot(const HotSpot& hot_spot, toolkit::TImage& highlight, int x, int y) {
  highlight.SetVisible(hot_spot.Holds(x, y));
}

}  // namespace ui

#endif  // KELINI_UI_HOT_SPOT_H_

// SPDX-License-Identifier: MIT
// The hot-spot rule of the painted buttons: while the pointer moves over the
// background picture, the highlight picture is shown exactly when the pointer
// is strictly inside the hot-spot. Both windows use it, each with its bounds.
#ifndef KELINI_UI_HOT_SPOT_H_
#define KELINI_UI_HOT_SPOT_H_

#include "toolkit/image.h"
#include "ui/layout.h"

namespace ui {

// One set of the highlight's visibility per pointer move; no other state.
inline void FollowHotSpot(const layout::HotSpot& hot_spot, toolkit::TImage& highlight, int x,
                          int y) {
  highlight.SetVisible(hot_spot.Holds(x, y));
}

}  // namespace ui

#endif  // KELINI_UI_HOT_SPOT_H_

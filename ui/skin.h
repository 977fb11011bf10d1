// SPDX-License-Identifier: MIT
// The skins' picture controls: a built-in bitmap at a fixed rectangle of the
// layout, above the controls made before it; and placing any control at its
// rectangle.
#ifndef KELINI_UI_SKIN_H_
#define KELINI_UI_SKIN_H_

#include <cstdint>
#include <span>

#include "toolkit/form.h"
#include "toolkit/geometry.h"
#include "toolkit/image.h"

namespace ui {

enum class SeeThrough { kNo, kBottomLeftColour };

inline void SetBoundsOf(toolkit::TControl& control, const toolkit::Rect& bounds) {
  control.SetBounds(bounds.left, bounds.top, bounds.width, bounds.height);
}

inline toolkit::TImage* AddPicture(toolkit::TForm& form, const toolkit::Rect& bounds,
                                   std::span<const uint8_t> bmp,
                                   SeeThrough see_through = SeeThrough::kNo) {
  auto* image = form.Add<toolkit::TImage>();
  SetBoundsOf(*image, bounds);
  image->Picture().LoadFromBuiltInBmp(bmp);
  image->SetTransparent(see_through == SeeThrough::kBottomLeftColour);
  return image;
}

}  // namespace ui

#endif  // KELINI_UI_SKIN_H_

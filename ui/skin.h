// SPDX-License-Identifier: MIT
// The skins' windows and picture controls: the preamble every skinned window
// opens with; a built-in bitmap at a fixed rectangle of the layout, above the
// controls made before it; and placing any control at its rectangle.
#ifndef KELINI_UI_SKIN_H_
#define KELINI_UI_SKIN_H_

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "toolkit/form.h"
#include "toolkit/geometry.h"
#include "toolkit/image.h"

namespace ui {

// Makes `form` a skinned window: `caption`, no border and no border icons (the
// skin draws the whole window), a client area of `client`.
inline void MakeSkinnedWindow(toolkit::TForm& form, std::string caption,
                              const toolkit::Size& client) {
  form.SetCaption(std::move(caption));
  form.SetBorderStyle(toolkit::BorderStyle::kNone);
  form.SetBorderIcons({});
  form.SetClientWidth(client.width);
  form.SetClientHeight(client.height);
}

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

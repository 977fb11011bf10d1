// SPDX-License-Identifier: MIT
// What a form's pictures show that no control of it tells: a text or a push
// button painted into a picture. Assistive technology reads them
// (accessibility.h); nothing paints or routes by them.
#ifndef KELINI_TOOLKIT_PAINTED_PART_H_
#define KELINI_TOOLKIT_PAINTED_PART_H_

#include <string>

#include "toolkit/geometry.h"

namespace toolkit {

struct PaintedPart {
  enum class Kind { kText, kButton };
  Kind kind = Kind::kText;
  // The text, or the button's name, as bytes of the system's code page.
  std::string name;
  // Where it lies, client coordinates. A button's press is a left click at
  // its centre, as the pointer would give it.
  Rect rect;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_PAINTED_PART_H_

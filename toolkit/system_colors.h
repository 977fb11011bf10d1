// SPDX-License-Identifier: MIT
// The system colours the controls draw with.
#ifndef KELINI_TOOLKIT_SYSTEM_COLORS_H_
#define KELINI_TOOLKIT_SYSTEM_COLORS_H_

#include "toolkit/bitmap.h"

namespace toolkit {

// A form's background where no control covers it.
inline constexpr Color kColorBtnFace = Rgb(240, 240, 240);
inline constexpr Color kColorWindow = Rgb(255, 255, 255);
inline constexpr Color kColorWindowText = Rgb(0, 0, 0);
inline constexpr Color kColorHighlight = Rgb(0, 120, 215);
inline constexpr Color kColorHighlightText = Rgb(255, 255, 255);
inline constexpr Color kColorSilver = Rgb(192, 192, 192);
inline constexpr Color kColorShadow = Rgb(160, 160, 160);
inline constexpr Color kColorDarkShadow = Rgb(105, 105, 105);
inline constexpr Color kColorLight = Rgb(227, 227, 227);
inline constexpr Color kColorCaption = Rgb(0, 84, 153);
inline constexpr Color kColorCaptionText = Rgb(255, 255, 255);

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_SYSTEM_COLORS_H_

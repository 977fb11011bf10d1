// SPDX-License-Identifier: MIT
// A font engine with no font files, for tests: every character is a box of
// fixed width. Width of a character: line_height / 2 (bold: one more);
// a space draws nothing; any other character fills its cell but the last
// column and the top and bottom rows, in font.color.
#ifndef KELINI_TOOLKIT_BACKENDS_HEADLESS_FIXED_FONT_ENGINE_H_
#define KELINI_TOOLKIT_BACKENDS_HEADLESS_FIXED_FONT_ENGINE_H_

#include "toolkit/fonts/font.h"

namespace toolkit {

class FixedFontEngine : public FontEngine {
 public:
  static int Advance(const FontStyle& font) { return font.line_height / 2 + (font.bold ? 1 : 0); }
  int TextWidth(const FontStyle& font, std::u32string_view text) override;
  void DrawText(Bitmap& target, const Rect& clip, Point origin, const FontStyle& font,
                std::u32string_view text) override;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_BACKENDS_HEADLESS_FIXED_FONT_ENGINE_H_

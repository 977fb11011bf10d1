// SPDX-License-Identifier: MIT
#include "toolkit/backends/headless/fixed_font_engine.h"

namespace toolkit {

// Measures and paints text as equal boxes; both methods take their pitch from Advance, so measured
// and drawn positions agree.
int FixedFontEngine::TextWidth(const FontStyle& font, std::u32string_view text) {
  return Advance(font) * static_cast<int>(text.size());
}

void FixedFontEngine::DrawText(Bitmap& target, const Rect& clip, Point origin,
                               const FontStyle& font, std::u32string_view text) {
  const Rect area = clip.Intersect({0, 0, target.Width(), target.Height()});
  const int advance = Advance(font);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U' ') continue;
    // At line height 13, not bold, the pitch is 6 and each box is 5 wide and 11 high, starting one
    // row below the origin.
    const Rect glyph{origin.x + static_cast<int>(i) * advance, origin.y + 1, advance - 1,
                     font.line_height - 2};
    const Rect r = glyph.Intersect(area);
    for (int y = r.top; y < r.Bottom(); ++y) {
      for (int x = r.left; x < r.Right(); ++x) target.Set(x, y, font.color);
    }
  }
}

}  // namespace toolkit

// SPDX-License-Identifier: MIT
// The one text interface: measure, and draw into a bitmap. FreeType with
// fontconfig behind it on Linux, GDI on Windows; CMake picks the file.
#ifndef KELINI_TOOLKIT_FONTS_FONT_H_
#define KELINI_TOOLKIT_FONTS_FONT_H_

#include <memory>
#include <string>
#include <string_view>

#include "toolkit/bitmap.h"
#include "toolkit/geometry.h"

namespace toolkit {

struct FontStyle {
  std::string name = "MS Sans Serif";
  // The line height in pixels at 96 pixels per inch: 13 for the window font,
  // 16, 20 and 24 for the labels.
  int line_height = 13;
  bool bold = false;
  Color color = 0;
  friend bool operator==(const FontStyle&, const FontStyle&) = default;
};

class FontEngine {
 public:
  virtual ~FontEngine() = default;

  // The machine's engine. Finds `name` or falls back to an installed
  // sans-serif face.
  static std::unique_ptr<FontEngine> Create();

  // Width in pixels of `text` (Unicode code points) on one line.
  virtual int TextWidth(const FontStyle& font, std::u32string_view text) = 0;
  // Draws `text` with its line's top-left at `origin`, in font.color,
  // touching only pixels inside `clip`. Anti-aliased text blends with what
  // the bitmap holds.
  virtual void DrawText(Bitmap& target, const Rect& clip, Point origin, const FontStyle& font,
                        std::u32string_view text) = 0;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_FONTS_FONT_H_

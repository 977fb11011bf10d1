// SPDX-License-Identifier: MIT
#include "tools/skingen/lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace skingen {

namespace {

// Text becomes coverage in three steps: Letter renders glyphs along a baseline onto an oversized
// grid and crops it to the ink, LetterToFit repeats that at falling sizes until the ink fits a
// box, and Place copies the result onto a canvas. The class owns the FreeType library and face for
// the length of one Letter call, so each size tried opens the font again.
class Face {
 public:
  explicit Face(const std::string& path) {
    if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("FreeType failed to start");
    if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
      // The destructor does not run when a constructor throws, so the library is released here.
      FT_Done_FreeType(library_);
      throw std::runtime_error("cannot load font " + path);
    }
  }
  ~Face() {
    // The face goes first, because closing the library also destroys its faces.
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  FT_Face get() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace

Field Letter(const std::string& font_path, const std::string& text, float pixel_size,
             float x_scale) {
  Face face(font_path);
  FT_Face f = face.get();
  // Sizes are in 1/64 point, and at 72 dpi a point is one pixel: 10.5 becomes 672.
  FT_Set_Char_Size(f, 0, FT_F26Dot6(std::lround(pixel_size * 64)), 72, 72);
  FT_Matrix matrix = {FT_Fixed(std::lround(x_scale * 65536)), 0, 0, 0x10000};

  const int margin = int(pixel_size) + 4;
  // Room for one pixel_size per character and two spare; ink beyond the grid is dropped below.
  const int width = int(pixel_size * (text.size() + 2)) + 2 * margin;
  const int height = int(pixel_size * 2) + 2 * margin;
  Field ink(width, height);
  const int baseline = margin + int(pixel_size * 1.2f);
  FT_Pos pen_x = margin * 64;  // 26.6
  FT_UInt previous = 0;
  for (unsigned char c : text) {
    FT_UInt glyph = FT_Get_Char_Index(f, c);
    if (previous != 0 && glyph != 0 && FT_HAS_KERNING(f)) {
      FT_Vector kern;
      FT_Get_Kerning(f, previous, glyph, FT_KERNING_UNFITTED, &kern);
      // Kerning does not pass through the glyph transform, so it is scaled by hand; the advance
      // added below is already scaled.
      pen_x += FT_Pos(kern.x * x_scale);
    }
    // The glyph is rendered at the pen's fraction and placed at its whole pixel: pen 660 is pixel
    // 10 plus 20/64.
    FT_Vector offset = {pen_x & 63, 0};
    FT_Set_Transform(f, &matrix, &offset);
    // A glyph that fails to load is skipped and the pen stays put.
    if (FT_Load_Glyph(f, glyph, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
    const FT_Bitmap& bitmap = f->glyph->bitmap;
    const int left = int(pen_x >> 6) + f->glyph->bitmap_left;
    const int top = baseline - f->glyph->bitmap_top;
    for (unsigned y = 0; y < bitmap.rows; ++y)
      for (unsigned x = 0; x < bitmap.width; ++x) {
        int px = left + int(x), py = top + int(y);
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        float v = bitmap.buffer[y * bitmap.pitch + x] / 255.0f;
        // The maximum keeps a glyph's box from erasing its neighbour's ink where they overlap.
        ink.Ref(px, py) = std::max(ink.At(px, py), v);
      }
    pen_x += f->glyph->advance.x;
    previous = glyph;
  }

  // An inverted box: x1 stays -1 when nothing is inked, as for blanks alone, and the result is an
  // empty field.
  int x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (ink.At(x, y) > 0.02f) {
        x0 = std::min(x0, x), y0 = std::min(y0, y);
        x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return Field(0, 0);
  Field cropped(x1 - x0 + 1, y1 - y0 + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      cropped.Ref(x - x0, y - y0) = ink.At(x, y) > 0.02f ? ink.At(x, y) : 0;
  return cropped;
}

Field LetterToFit(const std::string& font_path, const std::string& text, int width, int height,
                  int pad, float x_scale) {
  // Sizes fall in quarter pixels, so the first fit is the largest tried. The start is twice the
  // height because ink is usually much lower than the nominal size.
  for (float size = float(height) * 2; size > 4; size -= 0.25f) {
    Field ink = Letter(font_path, text, size, x_scale);
    if (ink.Width() + 2 * pad <= width && ink.Height() + 2 * pad <= height) return ink;
  }
  throw std::runtime_error("no size of \"" + text + "\" fits");
}

Field Place(const Field& ink, int canvas_width, int canvas_height, int left, int top) {
  Field f(canvas_width, canvas_height);
  for (int y = 0; y < ink.Height(); ++y)
    for (int x = 0; x < ink.Width(); ++x) {
      int px = left + x, py = top + y;
      if (px >= 0 && py >= 0 && px < canvas_width && py < canvas_height)
        f.Ref(px, py) = ink.At(x, y);
    }
  return f;
}

}  // namespace skingen

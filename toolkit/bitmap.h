// SPDX-License-Identifier: MIT
// A 32-bit XRGB pixel buffer: the pictures, and each window's framebuffer.
#ifndef KELINI_TOOLKIT_BITMAP_H_
#define KELINI_TOOLKIT_BITMAP_H_

#include <cstdint>
#include <span>
#include <vector>

#include "toolkit/geometry.h"

namespace toolkit {

// 0x00RRGGBB.
using Color = uint32_t;
constexpr Color Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return (Color{r} << 16) | (Color{g} << 8) | Color{b};
}

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, Color fill = 0)
      : width_(width), height_(height), pixels_(size_t(width) * height, fill) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  Size Extent() const { return {width_, height_}; }
  bool Empty() const { return pixels_.empty(); }

  Color At(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
  void Set(int x, int y, Color c) { pixels_[size_t(y) * width_ + x] = c; }
  // Rows top to bottom, each Width() pixels.
  const Color* Pixels() const { return pixels_.data(); }
  Color* Pixels() { return pixels_.data(); }
  const Color* Row(int y) const { return pixels_.data() + size_t(y) * width_; }
  Color* Row(int y) { return pixels_.data() + size_t(y) * width_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Color> pixels_;
};

// The colour a see-through picture leaves out: that of its bottom-left pixel.
// The bitmap must not be empty. (Inline, as the backends use it too.)
inline Color SeeThroughColor(const Bitmap& bitmap) { return bitmap.At(0, bitmap.Height() - 1); }

// `bitmap` as 0xAARRGGBB pixels, rows top to bottom: its see-through colour
// fully transparent (0), every other pixel opaque. For icons.
inline std::vector<uint32_t> IconPixels(const Bitmap& bitmap) {
  const Color see_through = SeeThroughColor(bitmap);
  std::vector<uint32_t> pixels(bitmap.Pixels(),
                               bitmap.Pixels() + size_t(bitmap.Width()) * bitmap.Height());
  for (uint32_t& pixel : pixels) pixel = pixel == see_through ? 0 : 0xFF000000 | pixel;
  return pixels;
}

// Decodes a Windows bitmap file (uncompressed 24-bit, or 4-bit and 8-bit with
// a palette; bottom-up or top-down). Raises platform::Exception on a file it
// cannot read; never aborts on bad bytes.
Bitmap DecodeBmp(std::span<const uint8_t> file);

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_BITMAP_H_

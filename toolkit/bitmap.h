// SPDX-License-Identifier: MIT
// A 32-bit XRGB pixel buffer: the pictures, and each window's framebuffer.
#ifndef KELINI_TOOLKIT_BITMAP_H_
#define KELINI_TOOLKIT_BITMAP_H_

#include <cstdint>
#include <functional>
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
      : width_(width),
        height_(height),
        owned_(size_t(width) * height, fill),
        pixels_(owned_.data()) {}
  // Over pixels its owner lends (a window's own framebuffer): width x height,
  // rows top to bottom, which must stay while the bitmap is used. A copy of
  // it owns its pixels.
  static Bitmap Over(Color* pixels, int width, int height) {
    Bitmap bitmap;
    bitmap.width_ = width;
    bitmap.height_ = height;
    bitmap.pixels_ = pixels;
    return bitmap;
  }
  Bitmap(const Bitmap& other)
      : width_(other.width_),
        height_(other.height_),
        owned_(other.pixels_, other.pixels_ + other.PixelCount()),
        pixels_(owned_.data()) {}
  Bitmap(Bitmap&& other) noexcept
      : width_(other.width_),
        height_(other.height_),
        owned_(std::move(other.owned_)),
        pixels_(other.pixels_) {
    other.width_ = other.height_ = 0;
    other.owned_.clear();
    other.pixels_ = nullptr;
  }
  Bitmap& operator=(const Bitmap& other) {
    if (this != &other) *this = Bitmap(other);
    return *this;
  }
  Bitmap& operator=(Bitmap&& other) noexcept {
    if (this != &other) {
      width_ = other.width_;
      height_ = other.height_;
      owned_ = std::move(other.owned_);
      pixels_ = other.pixels_;
      other.width_ = other.height_ = 0;
      other.owned_.clear();
      other.pixels_ = nullptr;
    }
    return *this;
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  Size Extent() const { return {width_, height_}; }
  bool Empty() const { return PixelCount() == 0; }
  // Over lent pixels (Over()).
  bool Lent() const { return pixels_ != nullptr && owned_.empty(); }

  Color At(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
  void Set(int x, int y, Color c) { pixels_[size_t(y) * width_ + x] = c; }
  // Rows top to bottom, each Width() pixels.
  const Color* Pixels() const { return pixels_; }
  Color* Pixels() { return pixels_; }
  const Color* Row(int y) const { return pixels_ + size_t(y) * width_; }
  Color* Row(int y) { return pixels_ + size_t(y) * width_; }

 private:
  size_t PixelCount() const { return pixels_ != nullptr ? size_t(width_) * height_ : 0; }

  int width_ = 0;
  int height_ = 0;
  std::vector<Color> owned_;
  Color* pixels_ = nullptr;  // owned_'s, or lent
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

// A Windows bitmap file (uncompressed 24-bit, or 1-, 4- and 8-bit with a
// palette; bottom-up or top-down) read where its bytes lie, which must stay
// as long as the view, or through a reader of its bytes: the whole file is
// checked once, then rows are read from it on demand, so a picture drawn
// this way is never held twice.
class BmpView {
 public:
  // `size` bytes of the file from `offset`, all inside it; the pointer holds
  // until the next call.
  using FileReader = std::function<const uint8_t*(size_t offset, size_t size)>;

  // Raises platform::Exception on a file it cannot read (every palette index
  // is checked here); never aborts on bad bytes.
  explicit BmpView(std::span<const uint8_t> file);
  // The same for a file of `file_size` bytes that `read` reads.
  BmpView(size_t file_size, FileReader read);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Size Extent() const { return {width_, height_}; }

  // Pixels x to x + count - 1 of row y (rows top to bottom), all inside.
  void ReadRow(int y, int x, int count, Color* out) const;
  Color At(int x, int y) const {
    Color c;
    ReadRow(y, x, 1, &c);
    return c;
  }
  // Every pixel, in a bitmap of its own.
  Bitmap Decode() const;

 private:
  // Palette index of pixel x in the stored row.
  uint32_t IndexAt(const uint8_t* stored, int x) const;
  // The bytes of stored row `row` (0 the first in the file).
  const uint8_t* StoredRow(size_t row) const {
    return read_(bits_offset_ + stride_ * row, stride_);
  }

  int width_ = 0;
  int height_ = 0;
  int bit_count_ = 0;
  bool top_down_ = false;
  FileReader read_;
  size_t bits_offset_ = 0;
  size_t stride_ = 0;
  std::vector<Color> palette_;
};

inline Color SeeThroughColor(const BmpView& bmp) { return bmp.At(0, bmp.Height() - 1); }

// The whole file decoded (see BmpView for what it reads and raises).
Bitmap DecodeBmp(std::span<const uint8_t> file);

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_BITMAP_H_

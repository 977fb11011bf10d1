// SPDX-License-Identifier: MIT
#include "toolkit/bitmap.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/exception.h"

namespace toolkit {
namespace {

// 2^26 is 67,108,864 pixels: 8192 x 8192 just passes, one more row does not.
constexpr int64_t kMaxPixels = int64_t{1} << 26;

[[noreturn]] void Fail(const std::string& why) {
  throw platform::Exception("Bitmap image is not valid (" + why + ")");
}

// Assembles a little-endian field of one to four bytes, starting from the last byte: 28 00 00 00
// (hex) gives 40. The bounds check comes before the reader is called.
uint32_t Read(size_t file_size, const BmpView::FileReader& read, size_t at, int bytes) {
  if (at + bytes > file_size) Fail("truncated header");
  const uint8_t* field = read(at, size_t(bytes));
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | field[i];
  return value;
}

}  // namespace

// Captures only the pointer, so the bytes behind the span must outlive the view.
BmpView::BmpView(std::span<const uint8_t> file)
    : BmpView(file.size(),
              [bytes = file.data()](size_t offset, size_t) { return bytes + offset; }) {}

// Checks the header, palette and pixel extent here and throws on the first fault, so that ReadRow
// can work without checks of its own.
BmpView::BmpView(size_t file_size, FileReader read) : read_(std::move(read)) {
  auto field = [&](size_t at, int bytes) { return Read(file_size, read_, at, bytes); };
  if (file_size < 2) Fail("no BM signature");
  const uint8_t* signature = read_(0, 2);
  if (signature[0] != 'B' || signature[1] != 'M') Fail("no BM signature");
  const uint32_t bits_offset = field(10, 4);
  const uint32_t header_size = field(14, 4);
  if (header_size < 40) Fail("unsupported header");
  const int32_t width = static_cast<int32_t>(field(18, 4));
  const int32_t raw_height = static_cast<int32_t>(field(22, 4));
  const int bit_count = static_cast<int>(field(28, 2));
  const uint32_t compression = field(30, 4);
  uint32_t colors_used = field(46, 4);
  if (compression != 0) Fail("compressed");
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24) {
    Fail("unsupported depth");
  }
  if (raw_height == INT32_MIN) Fail("bad size");
  const int64_t height = std::abs(int64_t{raw_height});
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPixels) Fail("bad size");

  if (bit_count <= 8) {
    const uint32_t max_colors = 1u << bit_count;
    // A count of 0 means the full palette, and a larger one is cut to what the depth can address:
    // at 4 bits, both 0 and 300 become 16.
    if (colors_used == 0 || colors_used > max_colors) colors_used = max_colors;
    const size_t at = 14 + size_t{header_size};
    for (uint32_t i = 0; i < colors_used; ++i) {
      const size_t entry = at + size_t{i} * 4;
      // Entries are 4 bytes apart but only blue, green and red are read, so the last entry's
      // fourth byte may be missing.
      if (entry + 3 > file_size) Fail("truncated palette");
      const uint8_t* color = read_(entry, 3);
      palette_.push_back(Rgb(color[2], color[1], color[0]));
    }
  }

  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, giving a stride of 16.
  const size_t stride = ((size_t(width) * bit_count + 31) / 32) * 4;
  // The first test keeps the subtraction from wrapping; dividing by the stride avoids a product
  // that could overflow.
  if (bits_offset > file_size || (file_size - bits_offset) / stride < size_t(height)) {
    Fail("truncated pixels");
  }
  width_ = width;
  height_ = static_cast<int>(height);
  bit_count_ = bit_count;
  top_down_ = raw_height < 0;
  bits_offset_ = bits_offset;
  stride_ = stride;
  // Must follow the assignments above, since IndexAt uses bit_count_. Padding bits after the last
  // pixel are not checked.
  if (bit_count <= 8) {
    for (int64_t row = 0; row < height; ++row) {
      const uint8_t* stored = StoredRow(size_t(row));
      for (int x = 0; x < width; ++x) {
        if (IndexAt(stored, x) >= palette_.size()) {
          Fail("colour index outside the palette");
        }
      }
    }
  }
}

// The leftmost pixel sits in the highest bits: at 4 bits, x = 3 starts at bit 12, so the shift is
// 0 and the low half of byte 1 is taken.
uint32_t BmpView::IndexAt(const uint8_t* stored, int x) const {
  const int bit = x * bit_count_;
  const int shift = 8 - bit_count_ - bit % 8;
  return (stored[bit / 8] >> shift) & ((1u << bit_count_) - 1);
}

// The caller keeps y and x + count within the image. Bottom-up files are flipped: with height 10,
// y = 0 reads stored row 9.
void BmpView::ReadRow(int y, int x, int count, Color* out) const {
  const int stored_row = top_down_ ? y : height_ - 1 - y;
  const uint8_t* stored = StoredRow(size_t(stored_row));
  if (bit_count_ == 24) {
    const uint8_t* src = stored + size_t(x) * 3;
    // Blue, green, red read as one little-endian word with the next pixel's
    // blue on top, which the mask drops; the last pixel byte by byte, since
    // its word could reach past the file.
    int i = 0;
    if constexpr (std::endian::native == std::endian::little) {
      for (; i + 1 < count; ++i, src += 3) {
        uint32_t word;
        std::memcpy(&word, src, sizeof word);
        out[i] = word & 0xFFFFFF;
      }
    }
    for (; i < count; ++i, src += 3) out[i] = Rgb(src[2], src[1], src[0]);
    return;
  }
  for (int i = 0; i < count; ++i) out[i] = palette_[IndexAt(stored, x + i)];
}

Bitmap BmpView::Decode() const {
  Bitmap bitmap(width_, height_);
  for (int y = 0; y < height_; ++y) ReadRow(y, 0, width_, bitmap.Row(y));
  return bitmap;
}

Bitmap DecodeBmp(std::span<const uint8_t> file) { return BmpView(file).Decode(); }

}  // namespace toolkit

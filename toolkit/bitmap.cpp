// SPDX-License-Identifier: MIT
#include "toolkit/bitmap.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/exception.h"

namespace toolkit {
namespace {

constexpr int64_t kMaxPixels = int64_t{1} << 26;

[[noreturn]] void Fail(const std::string& why) {
  throw platform::Exception("Bitmap image is not valid (" + why + ")");
}

uint32_t Read(std::span<const uint8_t> file, size_t at, int bytes) {
  if (at + bytes > file.size()) Fail("truncated header");
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | file[at + i];
  return value;
}

}  // namespace

Bitmap DecodeBmp(std::span<const uint8_t> file) {
  if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') Fail("no BM signature");
  const uint32_t bits_offset = Read(file, 10, 4);
  const uint32_t header_size = Read(file, 14, 4);
  if (header_size < 40) Fail("unsupported header");
  const int32_t width = static_cast<int32_t>(Read(file, 18, 4));
  const int32_t raw_height = static_cast<int32_t>(Read(file, 22, 4));
  const int bit_count = static_cast<int>(Read(file, 28, 2));
  const uint32_t compression = Read(file, 30, 4);
  uint32_t colors_used = Read(file, 46, 4);
  if (compression != 0) Fail("compressed");
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24) {
    Fail("unsupported depth");
  }
  if (raw_height == INT32_MIN) Fail("bad size");
  const bool top_down = raw_height < 0;
  const int64_t height = std::abs(int64_t{raw_height});
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPixels) Fail("bad size");

  std::vector<Color> palette;
  if (bit_count <= 8) {
    const uint32_t max_colors = 1u << bit_count;
    if (colors_used == 0 || colors_used > max_colors) colors_used = max_colors;
    const size_t at = 14 + size_t{header_size};
    for (uint32_t i = 0; i < colors_used; ++i) {
      const size_t entry = at + size_t{i} * 4;
      if (entry + 3 > file.size()) Fail("truncated palette");
      palette.push_back(Rgb(file[entry + 2], file[entry + 1], file[entry]));
    }
  }

  const size_t stride = ((size_t(width) * bit_count + 31) / 32) * 4;
  if (bits_offset > file.size() || (file.size() - bits_offset) / stride < size_t(height)) {
    Fail("truncated pixels");
  }
  Bitmap bitmap(width, static_cast<int>(height));
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = file.data() + bits_offset + stride * row;
    const int y = static_cast<int>(top_down ? row : height - 1 - row);
    Color* dst = bitmap.Row(y);
    if (bit_count == 24) {
      for (int x = 0; x < width; ++x, src += 3) dst[x] = Rgb(src[2], src[1], src[0]);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      const int bit = x * bit_count;
      const int shift = 8 - bit_count - bit % 8;
      const uint32_t index = (src[bit / 8] >> shift) & ((1u << bit_count) - 1);
      if (index >= palette.size()) Fail("colour index outside the palette");
      dst[x] = palette[index];
    }
  }
  return bitmap;
}

}  // namespace toolkit

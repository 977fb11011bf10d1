// SPDX-License-Identifier: MIT
// The file formats the skins are stored in: Windows bitmaps (24-bit, and
// 4-bit with the standard 16-colour palette), a 4-bit Windows icon with its
// AND mask, and PNG with stored (uncompressed) deflate blocks.
#ifndef KELINI_TOOLS_SKINGEN_IMAGE_FILES_H_
#define KELINI_TOOLS_SKINGEN_IMAGE_FILES_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/skingen/canvas.h"

namespace skingen {

struct Rgb8 {
  uint8_t r, g, b;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// The standard 16-colour (VGA) palette in the Windows order.
extern const std::array<Rgb8, 16> kVgaPalette;
enum VgaColor : uint8_t {
  kBlack,
  kMaroon,
  kGreen,
  kOlive,
  kNavy,
  kPurple,
  kTeal,
  kSilver,
  kGrey,
  kRed,
  kLime,
  kYellow,
  kBlue,
  kFuchsia,
  kAqua,
  kWhite,
};

// Palette indices, rows top to bottom.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;
  uint8_t At(int x, int y) const { return indices[size_t(y) * width + x]; }
};

std::vector<uint8_t> EncodeBmp24(const Image& image);
std::vector<uint8_t> EncodeBmp4(const IndexedImage& image);
// Pixels of index `see_through` are masked out (AND bit set, colour black).
std::vector<uint8_t> EncodeIco4(const IndexedImage& image, uint8_t see_through);
// `rgba`: rows top to bottom, 4 bytes a pixel, straight alpha.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba);

// Raises std::runtime_error when the file cannot be written whole.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace skingen

#endif  // KELINI_TOOLS_SKINGEN_IMAGE_FILES_H_

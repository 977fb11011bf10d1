// SPDX-License-Identifier: MIT
// Prints the colours the skins should put on screen, for the end-to-end tests
// to compare with screenshot pixels: the built-in pictures' pixels and the
// window colour, as six lower-case hex digits, one line per argument.
//
//   skin_pixels main-background:300,150 main-highlight:35,35 window-colour
#include <cstdio>
#include <exception>
#include <map>
#include <span>
#include <stdexcept>
#include <string>

#include "assets/assets.h"
#include "toolkit/bitmap.h"
#include "toolkit/system_colors.h"

namespace {

using Picture = std::span<const uint8_t> (*)();

const std::map<std::string, Picture> kPictures = {
    {"main-background", assets::MainBackground},
    {"main-highlight", assets::MainHighlight},
    {"sun-icon", assets::SunIcon},
    {"about-background", assets::AboutBackground},
    {"about-highlight", assets::AboutHighlight},
};

// The colour `where` names: "window-colour", or "PICTURE:X,Y".
toolkit::Color ColourOf(const std::string& where) {
  if (where == "window-colour") return toolkit::kColorBtnFace;
  const size_t colon = where.find(':');
  int x = 0, y = 0;
  if (colon == std::string::npos || std::sscanf(where.c_str() + colon + 1, "%d,%d", &x, &y) != 2) {
    throw std::invalid_argument("not PICTURE:X,Y: " + where);
  }
  const auto picture = kPictures.find(where.substr(0, colon));
  if (picture == kPictures.end()) throw std::invalid_argument("no picture " + where);
  const toolkit::Bitmap bitmap = toolkit::DecodeBmp(picture->second());
  if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height()) {
    throw std::out_of_range("outside the picture: " + where);
  }
  return bitmap.At(x, y) & 0xFFFFFF;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    for (int i = 1; i < argc; ++i) std::printf("%06x\n", ColourOf(argv[i]));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "skin_pixels: %s\n", error.what());
    return 1;
  }
  return 0;
}

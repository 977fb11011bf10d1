// SPDX-License-Identifier: MIT
// skingen: draws the skin pictures and the program icon into a folder.
//
//   skingen <assets folder> <bold TrueType font>
//
// Writes the five skin bitmaps, the icon as a 4-bit bitmap and as
// kelini.ico, and PNG renderings of the icon for Linux desktops.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/skingen/image_files.h"
#include "tools/skingen/skins.h"

namespace skingen {

// Sizes of the PNG icons for desktops, in pixels.
constexpr int kPngSizes[] = {32, 48, 128, 256};

void Generate(const std::string& folder, const std::string& font) {
  WriteFile(folder + "/main_background.bmp", EncodeBmp24(MainBackground(font)));
  WriteFile(folder + "/main_highlight.bmp", EncodeBmp24(MainHighlight(font)));
  WriteFile(folder + "/sun_icon.bmp", EncodeBmp4(SunIcon()));
  WriteFile(folder + "/about_background.bmp", EncodeBmp24(AboutBackground(font)));
  WriteFile(folder + "/about_highlight.bmp", EncodeBmp24(AboutHighlight(font)));
  IndexedImage icon = ProgramIcon();
  WriteFile(folder + "/program_icon.bmp", EncodeBmp4(icon));
  WriteFile(folder + "/kelini.ico", EncodeIco4(icon, kIconSeeThrough));
  for (int size : kPngSizes)
    WriteFile(folder + "/kelini-" + std::to_string(size) + ".png",
              EncodePng(size, size, ProgramIconRgba(size)));
}

}  // namespace skingen

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: skingen <assets folder> <bold TrueType font>\n");
    return 2;
  }
  try {
    skingen::Generate(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skingen: %s\n", e.what());
    return 1;
  }
  return 0;
}

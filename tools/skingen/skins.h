// SPDX-License-Identifier: MIT
// The skin pictures and the program icon, drawn from nothing but a font.
#ifndef KELINI_TOOLS_SKINGEN_SKINS_H_
#define KELINI_TOOLS_SKINGEN_SKINS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tools/skingen/canvas.h"
#include "tools/skingen/image_files.h"

namespace skingen {

// Raises std::runtime_error when the font cannot be loaded.
Image MainBackground(const std::string& font_path, bool lit = false);
// The lit button on pure white, which is see-through.
Image MainHighlight(const std::string& font_path);
IndexedImage SunIcon();
Image AboutBackground(const std::string& font_path, bool lit = false);
Image AboutHighlight(const std::string& font_path);

// The program icon in 16 colours; purple is see-through.
IndexedImage ProgramIcon();
inline constexpr uint8_t kIconSeeThrough = kPurple;
// The same gear in true colour with alpha, `size` x `size`, rows top to
// bottom, 4 bytes a pixel.
std::vector<uint8_t> ProgramIconRgba(int size);

}  // namespace skingen

#endif  // KELINI_TOOLS_SKINGEN_SKINS_H_

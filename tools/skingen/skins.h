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

// Where each button sits in its background picture, and where its lit copy
// lies over it.
inline constexpr int kMainWidth = 393, kMainHeight = 292, kMainShownHeight = 289;
inline constexpr int kMainHighlightLeft = 296, kMainHighlightTop = 205, kMainHighlightSize = 71;
inline constexpr int kAboutWidth = 377, kAboutHeight = 233;
inline constexpr int kAboutHighlightLeft = 319, kAboutHighlightTop = 184;
inline constexpr int kAboutHighlightWidth = 44, kAboutHighlightHeight = 35;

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

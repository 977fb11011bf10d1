// SPDX-License-Identifier: MIT
// Text for the pictures, rasterised with FreeType from an installed font.
#ifndef KELINI_TOOLS_SKINGEN_LETTERING_H_
#define KELINI_TOOLS_SKINGEN_LETTERING_H_

#include <string>

#include "tools/skingen/canvas.h"

namespace skingen {

// The ink of `text` (ASCII) as coverage, cropped to its bounding box.
// `x_scale` below 1 condenses the letters. Raises std::runtime_error when
// the font cannot be loaded.
Field Letter(const std::string& font_path, const std::string& text, float pixel_size,
             float x_scale = 1);

// The largest lettering whose ink, grown by `pad` on each side, fits in
// width x height.
Field LetterToFit(const std::string& font_path, const std::string& text, int width, int height,
                  int pad = 0, float x_scale = 1);

// A canvas-sized field holding `ink` with its top-left at left, top.
Field Place(const Field& ink, int canvas_width, int canvas_height, int left, int top);

}  // namespace skingen

#endif  // KELINI_TOOLS_SKINGEN_LETTERING_H_

// SPDX-License-Identifier: MIT
// The skin pictures and the program icon, built into the program as the
// bytes of their Windows bitmap files, so it needs no file beside it.
#ifndef KELINI_ASSETS_ASSETS_H_
#define KELINI_ASSETS_ASSETS_H_

#include <cstdint>
#include <span>

namespace assets {

std::span<const uint8_t> MainBackground();   // 393 x 292, 24-bit
std::span<const uint8_t> MainHighlight();    // 71 x 71, 24-bit, white see-through
std::span<const uint8_t> SunIcon();          // 32 x 16, 4-bit, purple see-through
std::span<const uint8_t> AboutBackground();  // 377 x 233, 24-bit
std::span<const uint8_t> AboutHighlight();   // 44 x 35, 24-bit, opaque
// The program icon, 32 x 32 in 16 colours, as a 4-bit bitmap whose
// bottom-left pixel's colour is see-through.
std::span<const uint8_t> ProgramIcon();

}  // namespace assets

#endif  // KELINI_ASSETS_ASSETS_H_

// SPDX-License-Identifier: MIT
// The faces the FreeType engine carries inside the program: Liberation Sans
// Regular and Bold (SIL Open Font License 1.1, assets/fonts/), the design's
// metric stand-in for its window font. A build for the installed faces
// carries none, and both are empty.
#ifndef KELINI_TOOLKIT_TEXT_BUILT_IN_FACES_H_
#define KELINI_TOOLKIT_TEXT_BUILT_IN_FACES_H_

#include <cstdint>
#include <span>

namespace toolkit {

// The bytes of the TrueType file, unmodified.
std::span<const uint8_t> BuiltInRegularFace();
std::span<const uint8_t> BuiltInBoldFace();

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_TEXT_BUILT_IN_FACES_H_

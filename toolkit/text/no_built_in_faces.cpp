// SPDX-License-Identifier: MIT
// A build that draws with the installed faces (KELINI_SYSTEM_FONTS): none
// built in.
#include "toolkit/text/built_in_faces.h"

namespace toolkit {

std::span<const uint8_t> BuiltInRegularFace() { return {}; }
std::span<const uint8_t> BuiltInBoldFace() { return {}; }

}  // namespace toolkit

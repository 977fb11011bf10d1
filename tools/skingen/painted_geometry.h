// SPDX-License-Identifier: MIT
// Where the generator paints what only the pictures hold: the round OK
// button's ring and letters and the blue button, in the background pictures'
// pixels. The windows place their controls by ui/layout.h, which also holds
// the About window's lettering (screen readers read it); nothing the program
// runs needs these.
#ifndef KELINI_TOOLS_SKINGEN_PAINTED_GEOMETRY_H_
#define KELINI_TOOLS_SKINGEN_PAINTED_GEOMETRY_H_

#include "toolkit/geometry.h"

namespace skingen {

// The round OK button, drawn around its centre, with the red letters "OK"
// fitted into their box; the ring's outer edge is the button's.
inline constexpr float kOkCentreX = 331.5f, kOkCentreY = 238.0f;
inline constexpr float kOkRingRadius = 32.4f;
inline constexpr toolkit::Rect kOkLetters{315, 231, 30, 15};

// The About window's blue square button.
inline constexpr toolkit::Rect kBlueButton{318, 183, 45, 36};

}  // namespace skingen

#endif  // KELINI_TOOLS_SKINGEN_PAINTED_GEOMETRY_H_

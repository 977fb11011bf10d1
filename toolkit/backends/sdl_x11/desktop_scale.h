// SPDX-License-Identifier: MIT
// The desktop's whole-number scale on X11, from the Xft.dpi resource that
// GNOME, KDE and Xfce set for X11 programs: 96 dots per inch a step, rounded
// down; absent, unreadable or below 192 is 1. At most kMaxDesktopScale, so
// that no setting can ask for windows beyond any screen.
#ifndef KELINI_TOOLKIT_BACKENDS_SDL_X11_DESKTOP_SCALE_H_
#define KELINI_TOOLKIT_BACKENDS_SDL_X11_DESKTOP_SCALE_H_

namespace toolkit {

inline constexpr int kMaxDesktopScale = 8;

// `resources` is the X resource manager string (XResourceManagerString), or
// null when the display has none.
int DesktopScaleFromResources(const char* resources);

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_BACKENDS_SDL_X11_DESKTOP_SCALE_H_

// SPDX-License-Identifier: MIT
#include "toolkit/backends/sdl/desktop_scale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <charconv>
#include <cstring>

namespace toolkit {

int DesktopScaleFromResources(const char* resources) {
  if (resources == nullptr) return 1;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (database == nullptr) return 1;
  // Looked up as Xft does, so "*dpi" and "Xft*dpi" count too.
  char* type = nullptr;
  XrmValue value{};
  double dpi = 0;
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
    const char* text = value.addr;
    const char* end = text + std::strlen(text);
    while (text < end && (*text == ' ' || *text == '\t')) ++text;
    if (std::from_chars(text, end, dpi).ec != std::errc()) dpi = 0;
  }
  XrmDestroyDatabase(database);
  if (!(dpi >= 2 * 96)) return 1;  // also NaN
  if (dpi >= (kMaxDesktopScale + 1) * 96.0) return kMaxDesktopScale;
  return static_cast<int>(dpi / 96);
}

}  // namespace toolkit

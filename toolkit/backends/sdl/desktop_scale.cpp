// SPDX-License-Identifier: MIT
#include "toolkit/backends/sdl/desktop_scale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <locale>
#include <sstream>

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
    // Resources write "96.5" whatever the program's locale.
    std::istringstream text(value.addr);
    text.imbue(std::locale::classic());
    if (!(text >> dpi)) dpi = 0;
  }
  XrmDestroyDatabase(database);
  if (!(dpi >= 2 * 96)) return 1;  // also NaN
  if (dpi >= (kMaxDesktopScale + 1) * 96.0) return kMaxDesktopScale;
  return static_cast<int>(dpi / 96);
}

}  // namespace toolkit

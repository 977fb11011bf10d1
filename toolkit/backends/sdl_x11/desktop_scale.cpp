// SPDX-License-Identifier: MIT
#include "toolkit/backends/sdl_x11/desktop_scale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace toolkit {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number at the start of `text` as a C++ stream in the classic locale
// reads it (white space skipped, then the longest run that can be part of
// [+-]digits[.digits][e[+-]digits]), or 0 where that run is no number or
// beyond a double. Without the streams, which would bring the C++ library's
// whole locale machinery into the program.
double ReadNumber(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  std::string number;
  if (*text == '+' || *text == '-') number += *text++;
  bool digits = false, point = false, exponent = false;
  for (;; ++text) {
    const char c = *text;
    if (IsDigit(c)) {
      digits = true;
      number += c;
    } else if (c == '.' && !point && !exponent) {
      point = true;
      number += c;
    } else if ((c == 'e' || c == 'E') && !exponent && digits) {
      exponent = true;
      number += 'e';
      if (text[1] == '+' || text[1] == '-') number += *++text;
    } else {
      break;
    }
  }
  // Converted in the C locale, whose decimal point is the resources' own.
  static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
  if (c_locale == locale_t(0)) return 0;
  const locale_t before = uselocale(c_locale);
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  uselocale(before);
  if (end == number.c_str() || *end != '\0' || std::isinf(value)) return 0;
  return value;
}

}  // namespace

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
    dpi = ReadNumber(value.addr);
  }
  XrmDestroyDatabase(database);
  if (!(dpi >= 2 * 96)) return 1;  // also NaN
  if (dpi >= (kMaxDesktopScale + 1) * 96.0) return kMaxDesktopScale;
  return static_cast<int>(dpi / 96);
}

}  // namespace toolkit

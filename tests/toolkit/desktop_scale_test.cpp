// SPDX-License-Identifier: MIT
// The desktop's scale from the X resource manager string.
#include "toolkit/backends/sdl_x11/desktop_scale.h"

#include <gtest/gtest.h>

#include <clocale>

namespace toolkit {
namespace {

TEST(DesktopScaleTest, FromXftDpi) {
  const struct {
    const char* resources;
    int scale;
  } cases[] = {
      {nullptr, 1},
      {"", 1},
      {"Xft.antialias:\t1\n", 1},
      {"Xft.dpi:\t96\n", 1},
      {"Xft.dpi:\t144\n", 1},
      {"Xft.dpi:\t191.9\n", 1},
      {"Xft.dpi:\t192\n", 2},
      {"Xcursor.size:\t48\nXft.dpi:\t192\nXft.hinting:\t1\n", 2},
      {"Xft.dpi: 287\n", 2},
      {"Xft.dpi:\t288\n", 3},
      {"Xft.dpi:\t384.0\n", 4},
      {"*dpi:\t192\n", 2},                   // as Xft matches it
      {"Xft.dpi:\t96\nXft.dpi:\t192\n", 2},  // the last one counts
      {"Xft.dpi:\tlarge\n", 1},
      {"Xft.dpi:\t-192\n", 1},
      {"Xft.dpi:\tnan\n", 1},
      {"Xft.dpi:\t1e300\n", kMaxDesktopScale},
      {"Xft.dpi:\t100000\n", kMaxDesktopScale},
      {"Xft.dpi:\t864\n", kMaxDesktopScale},
      // Read as a C++ stream reads a number: the longest number at the
      // start counts, and what cannot end one fails.
      {"Xft.dpi:\t1e400\n", 1},  // beyond a double
      {"Xft.dpi:\t288abc\n", 3},
      {"Xft.dpi:\t+288\n", 3},
      {"Xft.dpi:\t.288e3\n", 3},
      {"Xft.dpi:\t2.88E+2\n", 3},
      {"Xft.dpi:\t28800e-2\n", 3},
      {"Xft.dpi:\t288.5.5\n", 3},
      {"Xft.dpi:\t288e\n", 1},
      {"Xft.dpi:\t288e+\n", 1},
      {"Xft.dpi:\t0x180\n", 1},
      {"Xft.dpi:\tinf\n", 1},
      {"Xft.dpi:\t.\n", 1},
      {"Xft.dpi:\t-\n", 1},
      {"Xft.dpi:\t0000288\n", 3},
      {"Xft.dpi:\t288,5\n", 3},
  };
  // The resources write "288.5" whatever the program's locale: also where
  // numbers take a decimal comma.
  for (const char* locale : {"C", "ru_RU.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, locale) == nullptr) continue;
    for (const auto& c : cases) {
      EXPECT_EQ(DesktopScaleFromResources(c.resources), c.scale)
          << (c.resources == nullptr ? "(none)" : c.resources) << " in " << locale;
    }
    EXPECT_EQ(DesktopScaleFromResources("Xft.dpi:\t383.9\n"), 3) << locale;
  }
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
}  // namespace toolkit

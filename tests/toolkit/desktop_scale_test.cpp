// SPDX-License-Identifier: MIT
// The desktop's scale from the X resource manager string.
#include "toolkit/backends/sdl/desktop_scale.h"

#include <gtest/gtest.h>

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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DesktopScaleFromResources(c.resources), c.scale)
        << (c.resources == nullptr ? "(none)" : c.resources);
  }
}

}  // namespace
}  // namespace toolkit

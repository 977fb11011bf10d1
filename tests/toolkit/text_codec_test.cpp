// SPDX-License-Identifier: MIT
// What every system shows alike: ASCII as it is, control characters as the
// placeholder, tabs kept where asked. The code pages are in
// text_codec_posix_test.cpp and text_codec_win32_test.cpp.
#include "toolkit/text_codec.h"

#include <gtest/gtest.h>

namespace toolkit {
namespace {

TEST(DecodeForDisplayTest, Table) {
  const struct {
    std::string bytes;
    std::u32string shown;
  } cases[] = {
      {"a.kel", U"a.kel"},
      {"", U""},
      {std::string("a\0b", 3), U"a\uFFFDb"},            // NUL
      {"a\tb\r\n\x7F", U"a\uFFFDb\uFFFD\uFFFD\uFFFD"},  // control characters
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeForDisplay(c.bytes), c.shown) << c.bytes;
  EXPECT_EQ(DecodeForDisplay("a\tb", /*keep_tabs=*/true), U"a\tb");
}

}  // namespace
}  // namespace toolkit

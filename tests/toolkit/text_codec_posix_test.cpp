// SPDX-License-Identifier: MIT
// Names on POSIX systems: UTF-8 where the bytes decode, else Windows-1252.
#include <gtest/gtest.h>

#include "toolkit/text_codec.h"

namespace toolkit {
namespace {

TEST(DecodeForDisplayPosixTest, Utf8ElseWindows1252) {
  const struct {
    std::string bytes;
    std::u32string shown;
  } cases[] = {
      {"\xC3\xA4.kel", U"\u00E4.kel"},            // UTF-8
      {"\xE4.kel", U"\u00E4.kel"},                // not UTF-8: Windows-1252
      {"\x80\x9F", U"\u20AC\u0178"},              // 1252's own letters
      {"\x81", std::u32string(1, kPlaceholder)},  // undefined in 1252
      {"\xC3", U"\u00C3"},                        // a sequence cut short
      {"\xC0\xAF", U"\u00C0\u00AF"},              // overlong
      {"\xED\xA0\x80", U"\u00ED\u00A0\u20AC"},    // a surrogate
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xC2\x85", U"\uFFFD"},  // a C1 control
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeForDisplay(c.bytes), c.shown) << c.bytes;
}

}  // namespace
}  // namespace toolkit

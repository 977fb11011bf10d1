// SPDX-License-Identifier: MIT
// The FreeType engine's built-in faces are read from the program's file, not
// where their bytes lie in the program's memory: with every whole page of
// those bytes closed to reading, text still draws (a read in place would
// end the test on the spot).
#include "toolkit/fonts/built_in_faces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tests/testutil/closed_pages.h"
#include "toolkit/fonts/font.h"

namespace toolkit {
namespace {

TEST(BuiltInFacesTest, DrawWithTheirBytesInMemoryClosed) {
  testutil::ClosedPages regular(BuiltInRegularFace());
  testutil::ClosedPages bold(BuiltInBoldFace());
  ASSERT_TRUE(regular.closed() && bold.closed());
  // Nearly all of each face (about 400 KB apiece).
  EXPECT_GT(regular.size(), 390'000u);
  EXPECT_GT(bold.size(), 390'000u);

  std::unique_ptr<FontEngine> engine = FontEngine::Create();
  const std::u32string text = U"Kel Ini Manager: pkg_000001.kel PKG_000002.KEL 1000";
  for (bool is_bold : {false, true}) {
    FontStyle font;
    font.bold = is_bold;
    const int width = engine->TextWidth(font, text);
    EXPECT_GT(width, 200) << is_bold;
    Bitmap bitmap(width, font.line_height, Rgb(255, 255, 255));
    engine->DrawText(bitmap, Rect{0, 0, width, font.line_height}, Point{0, 0}, font, text);
    int ink = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) ink += bitmap.At(x, y) != Rgb(255, 255, 255);
    EXPECT_GT(ink, 10 * int(text.size())) << is_bold;
  }
}

// The design's stand-ins, in any case of their letters, draw with the
// built-in faces, pixel for pixel as the design's family does.
TEST(BuiltInFacesTest, StandInsInAnyLetterCaseDrawAsTheDesignsFamily) {
  std::unique_ptr<FontEngine> engine = FontEngine::Create();
  const std::u32string text = U"KEL Files... 1000 pkg_000001.kel";
  auto draw = [&](const std::string& name, bool bold) {
    FontStyle font;
    font.name = name;
    font.bold = bold;
    Bitmap bitmap(300, font.line_height, Rgb(255, 255, 255));
    engine->DrawText(bitmap, Rect{0, 0, 300, font.line_height}, Point{0, 0}, font, text);
    return std::vector<Color>(bitmap.Pixels(), bitmap.Pixels() + 300 * font.line_height);
  };
  for (bool bold : {false, true}) {
    const auto design = draw("MS Sans Serif", bold);
    for (const char* name : {"Liberation Sans", "liberation SANS", "Arial", "aRIAL"}) {
      EXPECT_EQ(draw(name, bold), design) << name << (bold ? " bold" : "");
    }
  }
}

}  // namespace
}  // namespace toolkit

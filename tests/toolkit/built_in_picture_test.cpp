// SPDX-License-Identifier: MIT
// A picture built into the program is read from the program's file when it
// is first drawn, not where its bytes lie in the program's memory: with
// every whole page of those bytes closed to reading, it draws the same
// pixels as its decoded bitmap (a read in place would end the test).
#include <gtest/gtest.h>

#include "assets/assets.h"
#include "tests/testutil/closed_pages.h"
#include "toolkit/backends/headless/fixed_font_engine.h"
#include "toolkit/bitmap.h"
#include "toolkit/image.h"
#include "toolkit/painter.h"

namespace toolkit {
namespace {

TEST(BuiltInPictureTest, DrawsWithItsBytesInMemoryClosed) {
  const Bitmap decoded = DecodeBmp(assets::MainBackground());
  ASSERT_EQ(decoded.Extent(), (Size{393, 292}));
  TPicture picture;
  picture.LoadFromBuiltInBmp(assets::MainBackground());
  testutil::ClosedPages closed(assets::MainBackground());
  ASSERT_TRUE(closed.closed());
  EXPECT_GT(closed.size(), 300'000u);

  FixedFontEngine fonts;
  Bitmap drawn(393, 292, Rgb(1, 2, 3));
  Painter painter(drawn, fonts);
  picture.Draw(painter, {0, 0}, /*see_through=*/false);
  int differing = 0;
  for (int y = 0; y < 292; ++y)
    for (int x = 0; x < 393; ++x) differing += drawn.At(x, y) != decoded.At(x, y);
  EXPECT_EQ(differing, 0);
  // Decoded whole from the same copy.
  EXPECT_TRUE(picture.Bitmap().Extent() == decoded.Extent() &&
              picture.Bitmap().At(392, 291) == decoded.At(392, 291));
}

}  // namespace
}  // namespace toolkit

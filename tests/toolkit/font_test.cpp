// SPDX-License-Identifier: MIT
// The machine's FontEngine: line heights, widths, and pixels in a bitmap.
#include "toolkit/fonts/font.h"

#include <gtest/gtest.h>

#include <memory>

namespace toolkit {
namespace {

constexpr Color kPaper = Rgb(255, 255, 255);
constexpr Color kInk = Rgb(200, 0, 0);

class FontTest : public ::testing::Test {
 protected:
  std::unique_ptr<FontEngine> engine_ = FontEngine::Create();
};

// The rows between the first and the last one that holds a drawn pixel.
Rect InkBounds(const Bitmap& bitmap, Color paper) {
  Rect bounds;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.At(x, y) != paper) bounds = bounds.Union(Rect{x, y, 1, 1});
  return bounds;
}

TEST_F(FontTest, TextStaysInsideItsLineHeight) {
  for (int line_height : {13, 16, 20, 24}) {
    for (bool bold : {false, true}) {
      SCOPED_TRACE(testing::Message() << line_height << (bold ? " bold" : ""));
      FontStyle font{.line_height = line_height, .bold = bold, .color = kInk};
      Bitmap bitmap(400, 3 * line_height, kPaper);
      // Capitals, ascenders and descenders.
      engine_->DrawText(bitmap, Rect{0, 0, 400, 3 * line_height}, Point{0, line_height}, font,
                        U"Mbdfghjklpqy");
      Rect ink = InkBounds(bitmap, kPaper);
      EXPECT_GE(ink.top, line_height);
      EXPECT_LE(ink.Bottom(), 2 * line_height);
      EXPECT_GE(ink.height, line_height * 2 / 3);
    }
  }
}

TEST_F(FontTest, WidthsGrowWithTextSizeAndWeight) {
  const std::u32string text = U"Check the ones you want mounted.";
  int previous = 0;
  for (int line_height : {13, 16, 20, 24}) {
    int regular = engine_->TextWidth(FontStyle{.line_height = line_height}, text);
    int bold = engine_->TextWidth(FontStyle{.line_height = line_height, .bold = true}, text);
    EXPECT_GT(regular, previous) << line_height;
    EXPECT_GE(bold, regular) << line_height;
    previous = regular;
  }
  EXPECT_EQ(engine_->TextWidth(FontStyle{}, U""), 0);
  EXPECT_LT(engine_->TextWidth(FontStyle{}, U"Check"),
            engine_->TextWidth(FontStyle{}, U"Check the"));
}

// The main window's instruction in its label's font measures within 20 pixels
// of the 238 its label is given in the window's layout.
TEST_F(FontTest, InstructionIsNearItsWidthInTheLayout) {
  int width = engine_->TextWidth(FontStyle{.line_height = 16, .bold = true},
                                 U"Check the ones you want mounted.");
  EXPECT_NEAR(width, 238, 20);
}

TEST_F(FontTest, DrawsInTheFontColourWithinTheMeasuredWidth) {
  FontStyle font{.line_height = 16, .bold = true, .color = kInk};
  Bitmap bitmap(200, 20, kPaper);
  engine_->DrawText(bitmap, Rect{0, 0, 200, 20}, Point{10, 2}, font, U"IIII");
  Rect ink = InkBounds(bitmap, kPaper);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.Right(), 10 + engine_->TextWidth(font, U"IIII") + 1);
  // The stems are solid ink; the edges blend with the paper.
  int solid = 0;
  for (int x = 0; x < 200; ++x) solid += bitmap.At(x, 10) == kInk;
  EXPECT_GT(solid, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 200; ++x) {
      Color c = bitmap.At(x, y);
      EXPECT_EQ(c & 0xFF00, (c & 0xFF) << 8) << "green and blue fade together";
    }
}

TEST_F(FontTest, TouchesNothingOutsideTheClip) {
  FontStyle font{.line_height = 20, .color = kInk};
  Bitmap whole(120, 24, kPaper);
  engine_->DrawText(whole, Rect{0, 0, 120, 24}, Point{0, 2}, font, U"Clipped text");
  const Rect clip{15, 6, 40, 8};
  Bitmap clipped(120, 24, kPaper);
  engine_->DrawText(clipped, clip, Point{0, 2}, font, U"Clipped text");
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 120; ++x)
      EXPECT_EQ(clipped.At(x, y), clip.Contains({x, y}) ? whole.At(x, y) : kPaper) << x << "," << y;
  // Text running off any edge of the bitmap is cut, not written past it.
  Bitmap small(8, 8, kPaper);
  engine_->DrawText(small, Rect{-50, -50, 200, 200}, Point{-5, -6}, font, U"WWW");
  engine_->DrawText(small, Rect{-50, -50, 200, 200}, Point{4, 3}, font, U"WWW");
  EXPECT_FALSE(InkBounds(small, kPaper).Empty());
}

TEST_F(FontTest, BlendsWithWhatTheBitmapHolds) {
  FontStyle font{.line_height = 24, .color = Rgb(255, 255, 255)};
  Bitmap bitmap(60, 30, Rgb(0, 0, 255));
  engine_->DrawText(bitmap, Rect{0, 0, 60, 30}, Point{2, 2}, font, U"o");
  bool blended = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      Color c = bitmap.At(x, y);
      EXPECT_EQ(c & 0xFF, 255u);  // blue stays full under white ink
      blended |= (c >> 16) > 0 && (c >> 16) < 255;
    }
  EXPECT_TRUE(blended);
}

}  // namespace
}  // namespace toolkit

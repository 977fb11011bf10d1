// SPDX-License-Identifier: MIT
#include "toolkit/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/exception.h"
#include "toolkit/backends/headless/fixed_font_engine.h"
#include "toolkit/image.h"
#include "toolkit/painter.h"

namespace toolkit {
namespace {

void Put(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A bitmap file of `width` x `height` at `bits` per pixel; `rows` are the
// stored rows, bottom-up unless height is negative.
std::vector<uint8_t> MakeBmp(int width, int height, int bits, const std::vector<uint32_t>& palette,
                             const std::vector<std::vector<uint8_t>>& rows) {
  const size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
  const size_t offset = 14 + 40 + palette.size() * 4;
  std::vector<uint8_t> b(offset + stride * rows.size(), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put(b, 2, uint32_t(b.size()), 4);
  Put(b, 10, uint32_t(offset), 4);
  Put(b, 14, 40, 4);
  Put(b, 18, uint32_t(width), 4);
  Put(b, 22, uint32_t(height), 4);
  Put(b, 26, 1, 2);
  Put(b, 28, uint32_t(bits), 2);
  Put(b, 46, uint32_t(palette.size()), 4);
  for (size_t i = 0; i < palette.size(); ++i) Put(b, 54 + i * 4, palette[i], 4);
  for (size_t r = 0; r < rows.size(); ++r) {
    std::copy(rows[r].begin(), rows[r].end(), b.begin() + offset + r * stride);
  }
  return b;
}

TEST(DecodeBmpTest, TwentyFourBitBottomUp) {
  // Stored bottom row first: blue, green / then red, white.
  const auto file = MakeBmp(2, 2, 24, {}, {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}});
  const Bitmap bitmap = DecodeBmp(file);
  ASSERT_EQ(bitmap.Extent(), (Size{2, 2}));
  EXPECT_EQ(bitmap.At(0, 0), Rgb(255, 0, 0));
  EXPECT_EQ(bitmap.At(1, 0), Rgb(255, 255, 255));
  EXPECT_EQ(bitmap.At(0, 1), Rgb(0, 0, 255));
  EXPECT_EQ(bitmap.At(1, 1), Rgb(0, 255, 0));
}

TEST(DecodeBmpTest, FourBitPaletteTopDown) {
  const std::vector<uint32_t> palette = {0x000000, 0x800080, 0xFFFF00};
  const auto file = MakeBmp(3, -1, 4, palette, {{0x12, 0x00}});
  const Bitmap bitmap = DecodeBmp(file);
  ASSERT_EQ(bitmap.Extent(), (Size{3, 1}));
  EXPECT_EQ(bitmap.At(0, 0), Rgb(128, 0, 128));
  EXPECT_EQ(bitmap.At(1, 0), Rgb(255, 255, 0));
  EXPECT_EQ(bitmap.At(2, 0), Rgb(0, 0, 0));
}

TEST(DecodeBmpTest, EightBitPalette) {
  const auto file = MakeBmp(1, 1, 8, {0x112233, 0x445566}, {{1}});
  EXPECT_EQ(DecodeBmp(file).At(0, 0), Rgb(0x44, 0x55, 0x66));
}

TEST(DecodeBmpTest, BadFilesRaise) {
  const auto good = MakeBmp(2, 2, 24, {}, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}});
  std::vector<std::vector<uint8_t>> bad;
  bad.push_back({});                                                  // empty
  bad.push_back({'B', 'M'});                                          // header cut
  bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 4));  // pixels cut
  auto no_sig = good;
  no_sig[0] = 'X';
  bad.push_back(no_sig);
  auto huge = good;
  Put(huge, 18, 0x7FFFFFFF, 4);
  bad.push_back(huge);
  bad.push_back(MakeBmp(1, 1, 4, {0x000000}, {{0x50}}));  // index beyond the palette
  auto compressed = good;
  Put(compressed, 30, 1, 4);
  bad.push_back(compressed);
  for (size_t i = 0; i < bad.size(); ++i) {
    EXPECT_THROW(DecodeBmp(bad[i]), platform::Exception) << "case " << i;
  }
}

// A built-in picture is decoded when asked for; bytes that do not decode
// leave it empty rather than raising at that late moment.
TEST(BuiltInPictureTest, DecodesWhenAskedAndStaysEmptyOnBadBytes) {
  const auto good = MakeBmp(2, 1, 24, {}, {{0, 0, 255, 0, 255, 0}});
  const auto bad = std::vector<uint8_t>(good.begin(), good.end() - 4);
  const struct {
    const std::vector<uint8_t>* file;
    Size extent;
    Color first;
  } cases[] = {{&good, {2, 1}, Rgb(255, 0, 0)}, {&bad, {0, 0}, 0}};
  for (const auto& c : cases) {
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&] { ++changes; };
    picture.LoadFromBuiltInBmp(*c.file);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(picture.Bitmap().Extent(), c.extent);
    if (!picture.Bitmap().Empty()) {
      EXPECT_EQ(picture.Bitmap().At(0, 0), c.first);
    }
    picture.SetBitmap(Bitmap(1, 1, Rgb(1, 2, 3)));  // replaces what was loaded
    EXPECT_EQ(picture.Bitmap().At(0, 0), Rgb(1, 2, 3));
  }
}

// A built-in picture is drawn from its file's bytes, never decoded whole:
// every depth, both row orders, odd widths, see-through or not, clipped on
// every side, the same pixels as its decoded bitmap.
TEST(BuiltInPictureTest, DrawsFromItsBytesAsItsDecodedBitmapDraws) {
  const std::vector<uint8_t> files[] = {
      MakeBmp(3, 2, 24, {}, {{1, 2, 3, 4, 5, 6, 1, 2, 3, 0, 0, 0}, {7, 8, 9, 1, 2, 3, 9, 9, 9, 0, 0, 0}}),
      MakeBmp(3, -2, 24, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0}}),
      MakeBmp(5, 2, 4, {0x000000, 0x800080, 0xFFFF00}, {{0x12, 0x01, 0x20}, {0x21, 0x10, 0x00}}),
      MakeBmp(9, -2, 1, {0x102030, 0xF0E0D0}, {{0xA5, 0x80}, {0x5A, 0x00}}),
      MakeBmp(2, 2, 8, {0x112233, 0x445566, 0x778899}, {{2, 1}, {0, 2}}),
  };
  FixedFontEngine fonts;
  for (size_t f = 0; f < std::size(files); ++f) {
    TPicture built_in;
    built_in.LoadFromBuiltInBmp(files[f]);
    TPicture decoded;
    decoded.SetBitmap(DecodeBmp(files[f]));
    for (bool see_through : {false, true}) {
      for (const Rect clip : {Rect{0, 0, 12, 6}, Rect{3, 2, 2, 1}, Rect{0, 0, 3, 2}}) {
        Bitmap drawn(12, 6, Rgb(0x12, 0x34, 0x56));
        Bitmap expected = drawn;
        Painter to_drawn(drawn, fonts);
        Painter to_expected(expected, fonts);
        for (Painter* painter : {&to_drawn, &to_expected}) painter->ClipTo(clip);
        built_in.Draw(to_drawn, {2, 1}, see_through);
        decoded.Draw(to_expected, {2, 1}, see_through);
        for (int y = 0; y < 6; ++y) {
          for (int x = 0; x < 12; ++x) {
            ASSERT_EQ(drawn.At(x, y), expected.At(x, y))
                << "file " << f << " see-through " << see_through << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

// An icon is opaque but where the picture has the colour of its bottom-left
// pixel.
TEST(BitmapTest, IconPixelsLeaveOutTheBottomLeftColour) {
  Bitmap bitmap(3, 2, Rgb(1, 2, 3));
  bitmap.Set(1, 0, Rgb(255, 0, 0));
  bitmap.Set(0, 1, Rgb(128, 0, 128));
  bitmap.Set(2, 0, Rgb(128, 0, 128));
  EXPECT_EQ(SeeThroughColor(bitmap), Rgb(128, 0, 128));
  EXPECT_EQ(IconPixels(bitmap),
            (std::vector<uint32_t>{0xFF010203, 0xFFFF0000, 0, 0, 0xFF010203, 0xFF010203}));
}

}  // namespace
}  // namespace toolkit

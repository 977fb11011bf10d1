// SPDX-License-Identifier: MIT
// The embedded pictures as the program will read them: their headers, their
// see-through colours, and where the painted buttons sit.
#include "assets/assets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tools/skingen/painted_geometry.h"
#include "ui/layout.h"

namespace assets_test {
// Decodes the embedded bitmap and icon bytes by hand into Rgb pixels and checks them with
// GoogleTest. Bitmap bytes go through ReadBmp and the icon's straight into ReadDib; both read
// header fields with Le16 and Le32 and yield a Picture. The tests ask that Picture for single
// pixels, or for the bounding box of a colour, which Inside compares with a fixed box. Each
// highlight has its own origin, so its left and top from the layout are added or subtracted before
// it is compared with a background.
std::span<const uint8_t> KeliniIco();
}

namespace assets {
namespace {

namespace layout = ui::layout;

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kPurple{128, 0, 128};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kBlack{0, 0, 0};
// ReadDib compares palette entry i with element i, so the order matters too: index 5 is kPurple,
// and the lighter grey comes before the darker one.
const Rgb kVga[16] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                      {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                      {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                      {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// The top byte is widened before its shift, since 128 or more shifted by 24 does not fit an int.
// The length is not checked: at + 3 must lie inside b.
uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// An uncompressed bottom-up Windows bitmap of 24 or 4 bits, checked as it
// is read; pixels top to bottom.
struct Picture {
  int width = 0, height = 0, bits = 0;
  std::vector<Rgb> pixels;
  // Row by row from the top left, without a range check: an x past the width lands in a later row.
  Rgb At(int x, int y) const { return pixels[size_t(y) * width + x]; }

  // Bounding box of the pixels that `is` picks, as {left, top, right, bottom}
  // inclusive; right < left when there are none.
  std::vector<int> Box(const std::function<bool(Rgb)>& is) const {
    // Starts inside out, so the first match sets all four edges: a lone pixel at (5, 7) gives {5,
    // 7, 5, 7}, and no match leaves {width, height, -1, -1}.
    std::vector<int> box = {width, height, -1, -1};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (is(At(x, y))) {
          box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                 std::max(box[3], y)};
        }
    return box;
  }
};

// Reads the BITMAPINFOHEADER and pixels at `info` of `file`; `rows` is the
// number of colour rows (an icon stores its AND mask after them).
Picture ReadDib(std::span<const uint8_t> file, size_t info, size_t pixel_offset, int rows) {
  Picture p;
  EXPECT_EQ(Le32(file, info), 40u) << "BITMAPINFOHEADER";
  p.width = int(Le32(file, info + 4));
  p.bits = Le16(file, info + 14);
  EXPECT_EQ(Le16(file, info + 12), 1) << "planes";
  EXPECT_EQ(Le32(file, info + 16), 0u) << "uncompressed";
  // Taken from the caller and not from the header, because an icon's header counts its mask rows
  // too: 64 for a picture 32 high.
  p.height = rows;
  std::vector<Rgb> palette;
  if (p.bits == 4) {
    for (int i = 0; i < 16; ++i) {
      size_t at = info + 40 + 4 * i;
      palette.push_back({file[at + 2], file[at + 1], file[at]});
      EXPECT_EQ(palette.back(), kVga[i]) << "palette entry " << i;
    }
  }
  // Stored rows are padded to whole 4-byte units: 32 pixels of 4 bits make 128 bits, and (128 +
  // 31) / 32 * 4 = 16 bytes; 33 pixels of 24 bits fill 99 bytes and take 100.
  const size_t row = (size_t(p.width) * p.bits + 31) / 32 * 4;
  EXPECT_LE(pixel_offset + row * rows, file.size());
  // A failed EXPECT does not leave the function, so this return keeps the loop inside the file.
  // The picture then has its size but no pixels.
  if (pixel_offset + row * rows > file.size()) return p;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* src = file.data() + pixel_offset + row * (rows - 1 - y);
    for (int x = 0; x < p.width; ++x) {
      if (p.bits == 24) {
        p.pixels.push_back({src[3 * x + 2], src[3 * x + 1], src[3 * x]});
      } else {
        // Two pixels share a byte, the left one in the high half: from 0x5C, an even x gets 5 and
        // an odd x gets 12.
        p.pixels.push_back(palette[(src[x / 2] >> (x % 2 ? 0 : 4)) & 15]);
      }
    }
  }
  return p;
}

Picture ReadBmp(std::span<const uint8_t> file) {
  EXPECT_GE(file.size(), 54u);
  // 54 is the 14-byte file header plus the 40-byte info header. ASSERT cannot replace this return,
  // as it needs a function returning void.
  if (file.size() < 54) return {};
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(Le32(file, 2), file.size()) << "file size";
  int height = int(Le32(file, 22));
  EXPECT_GT(height, 0) << "bottom-up";
  return ReadDib(file, 14, Le32(file, 10), height);
}

bool IsRed(Rgb c) { return c.r >= 160 && c.g <= 50 && c.b <= 50; }
// The gap between red and green keeps pure yellow out: (255, 128, 0) has 127 and passes, (255,
// 255, 0) has 0.
bool IsOrange(Rgb c) {
  return c.r >= 200 && c.g >= 90 && c.g <= 200 && c.b <= 100 && c.r - c.g >= 50;
}
bool IsYellow(Rgb c) { return c.r >= 180 && c.g >= 150 && c.b <= 120 && c.r - c.b >= 100; }
bool IsBlue(Rgb c) { return c.b >= 120 && c.b - c.r >= 60 && c.b - c.g >= 30; }
bool IsWhite(Rgb c) { return c == kWhite; }

using Box = std::vector<int>;

// Where the design puts what the background pictures show, inclusive: the
// OK button's ring and its letters, the blue button, the About window's
// title and credit.
const Box kOkRing{299, 204, 363, 271};
const Box kOkLetters{315, 231, 344, 245};
const Box kBlueButton{318, 183, 362, 218};
const Box kAboutTitle{19, 54, 358, 91};
const Box kAboutCredit{88, 102, 290, 131};
bool Inside(const Box& inner, const Box& outer) {
  return inner[0] >= outer[0] && inner[1] >= outer[1] && inner[2] <= outer[2] &&
         inner[3] <= outer[3];
}

TEST(AssetsTest, EveryPictureHasItsSizeDepthAndSeeThroughColour) {
  struct Case {
    std::string name;
    std::span<const uint8_t> file;
    int width, height, bits;
    bool see_through;
    Rgb bottom_left;
  };
  const Case cases[] = {
      {"main background",
       MainBackground(),
       layout::kMainBackgroundPicture.width,
       layout::kMainBackgroundPicture.height,
       24,
       false,
       {}},
      {"main highlight", MainHighlight(), layout::kOkHighlightPictureSize,
       layout::kOkHighlightPictureSize, 24, true, kWhite},
      {"sun icon", SunIcon(), layout::kSunIconPicture.width, layout::kSunIconPicture.height, 4,
       true, kPurple},
      {"about background",
       AboutBackground(),
       layout::kAboutBackground.width,
       layout::kAboutBackground.height,
       24,
       false,
       {}},
      {"about highlight",
       AboutHighlight(),
       layout::kAboutHighlightPicture.width,
       layout::kAboutHighlightPicture.height,
       24,
       false,
       {}},
      {"program icon", ProgramIcon(), 32, 32, 4, true, kPurple},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p = ReadBmp(c.file);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.bits, c.bits);
    if (c.see_through && !p.pixels.empty()) {
      EXPECT_EQ(p.At(0, p.height - 1), c.bottom_left);
    }
  }
}

TEST(AssetsTest, OkButtonSitsInItsBoxes) {
  Picture bg = ReadBmp(MainBackground());
  Box letters = bg.Box(IsRed);
  EXPECT_TRUE(Inside(letters, kOkLetters));
  // Also catches an empty box, which Inside can let through: without a red pixel the difference is
  // -1 - width.
  EXPECT_GE(letters[2] - letters[0], 24) << "the letters fill their box";
  EXPECT_GE(letters[3] - letters[1], 11);
  Box ring = bg.Box(IsOrange);
  EXPECT_TRUE(Inside(ring, kOkRing));
  EXPECT_GE(ring[2] - ring[0], 60) << "the ring goes round the sphere";
}

TEST(AssetsTest, LitOkButtonLinesUpWithTheUnlitOne) {
  const int kLeft = layout::kOkHighlight.left, kTop = layout::kOkHighlight.top;
  Picture bg = ReadBmp(MainBackground());
  Picture lit = ReadBmp(MainHighlight());
  Box letters = lit.Box(IsRed);
  // Moves the highlight's box into the background's coordinates; equal boxes mean the letters do
  // not jump when the button lights up.
  EXPECT_EQ((Box{letters[0] + kLeft, letters[1] + kTop, letters[2] + kLeft, letters[3] + kTop}),
            bg.Box(IsRed));
  // Opaque only over the ring's box; white all around.
  Box opaque = lit.Box([](Rgb c) { return !IsWhite(c); });
  EXPECT_TRUE(
      Inside({opaque[0] + kLeft, opaque[1] + kTop, opaque[2] + kLeft, opaque[3] + kTop}, kOkRing));
  const int last = lit.width - 1;
  for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
    EXPECT_EQ(lit.At(x, y), kWhite);
  }
  // No see-through holes in the button itself, short of the rim the
  // generator draws it with.
  const double solid = skingen::kOkRingRadius - 1.4;
  for (int y = 0; y < lit.height; ++y)
    for (int x = 0; x < lit.width; ++x) {
      // Adding 0.5 measures from the middle of the pixel, and kLeft and kTop bring it into the
      // coordinates of the centre constants.
      double dx = x + kLeft + 0.5 - skingen::kOkCentreX, dy = y + kTop + 0.5 - skingen::kOkCentreY;
      if (dx * dx + dy * dy < solid * solid) {
        EXPECT_NE(lit.At(x, y), kWhite) << x << "," << y;
      }
    }
  // Lit: the sphere beside the letters glows yellow where the unlit one is grey.
  EXPECT_TRUE(IsYellow(lit.At(331 - kLeft, 252 - kTop)));
  EXPECT_FALSE(IsYellow(bg.At(331, 252)));
}

TEST(AssetsTest, AboutLetteringAndBlueButtonSitInTheirBoxes) {
  Picture bg = ReadBmp(AboutBackground());
  for (int y = 0; y < bg.height; ++y)
    for (int x = 0; x < bg.width; ++x)
      if (IsYellow(bg.At(x, y))) {
        ASSERT_TRUE(Inside({x, y, x, y}, kAboutTitle) || Inside({x, y, x, y}, kAboutCredit))
            << x << "," << y;
      }
  // This box takes in the credit as well, but that must lie within columns 88 to 290, so a left
  // edge of at most 40 and a right edge of at least 337 can come only from the title.
  Box title = bg.Box(IsYellow);
  EXPECT_LE(title[0], 40) << "the title spans the banner";
  EXPECT_GE(title[2], 337);
  EXPECT_TRUE(Inside(bg.Box(IsBlue), kBlueButton));
  EXPECT_GE(bg.Box(IsBlue)[2] - bg.Box(IsBlue)[0], 35);
}

TEST(AssetsTest, LitBlueButtonLinesUpWithTheUnlitOne) {
  const int kLeft = layout::kAboutHighlight.left, kTop = layout::kAboutHighlight.top;
  Picture bg = ReadBmp(AboutBackground());
  Picture lit = ReadBmp(AboutHighlight());
  // The frame's right and bottom edges are the same pixels in both.
  for (int y = 0; y < lit.height; ++y)
    EXPECT_EQ(lit.At(lit.width - 1, y), bg.At(kLeft + lit.width - 1, kTop + y)) << y;
  for (int x = 0; x < lit.width; ++x)
    EXPECT_EQ(lit.At(x, lit.height - 1), bg.At(kLeft + x, kTop + lit.height - 1)) << x;
  EXPECT_TRUE(IsYellow(lit.At(340 - kLeft, 201 - kTop)));
  EXPECT_TRUE(IsBlue(bg.At(340, 201)));
}

TEST(AssetsTest, SunIconShowsOnlyTheLeftGlyphInItsControl) {
  Picture sun = ReadBmp(SunIcon());
  bool yellow = false, black = false;
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(sun.At(16, y), kPurple) << "the control's last column, row " << y;
    for (int x = 0; x < 16; ++x) {
      yellow |= sun.At(x, y) == kYellow;
      black |= sun.At(x, y) == kBlack;
      EXPECT_NE(sun.At(16 + x, y), kYellow) << "the copy is grey";
    }
  }
  EXPECT_TRUE(yellow && black);
}

TEST(AssetsTest, WindowsIconMasksWhatTheBitmapSeesThrough) {
  std::span<const uint8_t> ico = assets_test::KeliniIco();
  Picture bmp = ReadBmp(ProgramIcon());
  // A 6-byte directory header and one 16-byte entry. The entry's fields follow at 6 plus their
  // offset: the image's length at 14 and its start at 18.
  ASSERT_GE(ico.size(), 22u);
  EXPECT_EQ(Le16(ico, 0), 0);
  EXPECT_EQ(Le16(ico, 2), 1) << "an icon";
  ASSERT_EQ(Le16(ico, 4), 1) << "one image";
  EXPECT_EQ(ico[6], 32);
  EXPECT_EQ(ico[7], 32);
  EXPECT_EQ(Le16(ico, 12), 4) << "bits";
  const size_t info = Le32(ico, 18);
  ASSERT_EQ(info + Le32(ico, 14), ico.size());
  EXPECT_EQ(Le32(ico, info + 8), 64u) << "colour rows and mask rows";
  Picture colours = ReadDib(ico, info, info + 40 + 64, 32);
  ASSERT_EQ(colours.bits, 4);
  // The colour rows, 32 of 16 bytes, come before the mask, whose rows take 4 bytes for 32 one-bit
  // pixels.
  const size_t mask = info + 40 + 64 + 16 * 32;
  ASSERT_EQ(mask + 4 * 32, ico.size());
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // The mask is bottom-up too, with the leftmost pixel in the high bit: x = 10 tests byte 1
      // with 0x80 >> 2 = 0x20.
      bool masked = ico[mask + 4 * (31 - y) + x / 8] & (0x80 >> (x % 8));
      EXPECT_EQ(masked, bmp.At(x, y) == kPurple) << x << "," << y;
      // A masked pixel must be black because Windows combines it with the screen by XOR, and
      // another colour would tint what shows through.
      EXPECT_EQ(colours.At(x, y), masked ? kBlack : bmp.At(x, y)) << x << "," << y;
    }
}

}  // namespace
}  // namespace assets

// SPDX-License-Identifier: MIT
// Names in the check list on the machine's font engine: a name the list's
// face covers draws as the engine draws it, and a character the face lacks
// is drawn from a face that has it.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/toolkit_test_util.h"
#include "toolkit/check_list_box.h"

namespace toolkit {
namespace {

constexpr int kRow = 13;
constexpr int kLeft = TCheckListBox::kFrameWidth;
constexpr int kTextLeft = kLeft + TCheckListBox::kTextLeft;

class CheckListTextTest : public ::testing::Test {
 protected:
  // Shows `names` one a row, after a first row that takes the focus frame.
  void ShowNames(const std::vector<std::string>& names) {
    app_.CreateForm(form_);
    form_->SetClientWidth(300);
    form_->SetClientHeight(120);
    TCheckListBox* list = form_->Add<TCheckListBox>();
    list->SetBounds(0, 0, 300, 120);
    list->Items.Add("focus.kel");
    for (const std::string& name : names) list->Items.Add(name);
    form_->Show();
    app_.ProcessMessages();
  }
  const Bitmap& Frame() const { return backend_.Window(form_->Handle()).frame; }
  // The pixels of row `row` (0 for the first name) from `x`, `width` wide.
  std::vector<Color> Cell(int row, int x, int width) const {
    std::vector<Color> cell;
    const int top = kLeft + kRow * (row + 1);
    for (int y = top; y < top + kRow; ++y)
      for (int i = x; i < x + width; ++i) cell.push_back(Frame().At(i, y));
    return cell;
  }
  // How many pixels of row `row` are not the list's silver or a check box's.
  int Ink(int row) const {
    int ink = 0;
    for (Color c : Cell(row, kTextLeft, 300 - kTextLeft - kLeft)) ink += c != kSilver;
    return ink;
  }
  int Width(std::u32string_view text) { return fonts_->TextWidth(FontStyle{}, text); }

  static constexpr Color kSilver = Rgb(192, 192, 192);
  std::unique_ptr<FontEngine> fonts_ = FontEngine::Create();
  HeadlessBackend backend_;
  TApplication app_{backend_, *fonts_};
  PlainForm* form_ = nullptr;
};

// What the engine alone draws of `text` in the list's font on the list's
// silver, `width` x one row, from its left edge.
std::vector<Color> DrawnAlone(FontEngine& fonts, std::u32string_view text, int width) {
  Bitmap bitmap(width, kRow, Rgb(192, 192, 192));
  fonts.DrawText(bitmap, Rect{0, 0, width, kRow}, Point{0, 0}, FontStyle{}, text);
  std::vector<Color> pixels;
  for (int y = 0; y < kRow; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(bitmap.At(x, y));
  return pixels;
}

// Two roads to the same pixels on this machine's FreeType: a name in the
// list is what the engine draws of it alone, with this engine or a fresh one,
// as often as it is drawn; its ink lies within its measured width, which is
// the sum of its characters' widths.
TEST_F(CheckListTextTest, LatinNamesDrawAsTheEngineDrawsThem) {
  const std::vector<std::u32string> names = {U"Textures.KEL", U"hud_widescreen.kel",
                                             U"Maps (v2) + extras.kel", U"Textures.KEL"};
  ShowNames({"Textures.KEL", "hud_widescreen.kel", "Maps (v2) + extras.kel", "Textures.KEL"});
  const int width = 300 - kTextLeft - kLeft;
  std::unique_ptr<FontEngine> fresh = FontEngine::Create();
  for (size_t row = 0; row < names.size(); ++row) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    const std::vector<Color> cell = Cell(int(row), kTextLeft, width);
    EXPECT_TRUE(cell == DrawnAlone(*fonts_, names[row], width));
    EXPECT_TRUE(cell == DrawnAlone(*fresh, names[row], width));
    int measured = 0;
    for (char32_t c : names[row]) measured += Width(std::u32string(1, c));
    EXPECT_EQ(Width(names[row]), measured);
    EXPECT_EQ(fresh->TextWidth(FontStyle{}, names[row]), measured);
    int ink = 0;
    for (int y = 0; y < kRow; ++y)
      for (int x = 0; x < width; ++x) {
        if (cell[size_t(y) * width + x] == kSilver) continue;
        ++ink;
        EXPECT_LE(x, measured) << "ink past the measured width at " << x << "," << y;
      }
    EXPECT_GT(ink, 10 * int(names[row].size()));
  }
}

// Whether fontconfig knows an installed face with character `c`, asked
// directly, not through the engine under test.
bool SomeInstalledFaceHas(char32_t c) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* characters = FcCharSetCreate();
  FcCharSetAddChar(characters, c);
  FcPatternAddCharSet(pattern, FC_CHARSET, characters);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* faces = FcFontList(config, pattern, objects);
  const bool found = faces != nullptr && faces->nfont > 0;
  if (faces != nullptr) FcFontSetDestroy(faces);
  FcObjectSetDestroy(objects);
  FcCharSetDestroy(characters);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

// U+65E5 U+672C U+8A9E, which the list's face lacks, drawn from another
// face; U+10FFFD, which no face has, as the face's empty box (.notdef).
// Needs an installed face with those characters (Debian:
// fonts-droid-fallback); skipped without one, except where
// KELINI_REQUIRE_ALL_TESTS is set (scripts/test.sh), where it fails.
TEST_F(CheckListTextTest, CharactersTheFaceLacksComeFromAFaceThatHasThem) {
  if (!SomeInstalledFaceHas(U'\u65E5')) {
    ASSERT_EQ(std::getenv("KELINI_REQUIRE_ALL_TESTS"), nullptr)
        << "no installed face has U+65E5 (Debian: fonts-droid-fallback)";
    GTEST_SKIP() << "no installed face has U+65E5 (Debian: fonts-droid-fallback)";
  }
  const std::string kJapanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
  const std::string kNoGlyph = "\xF4\x8F\xBF\xBD";
  ShowNames({kJapanese + ".kel", kNoGlyph + kNoGlyph + kNoGlyph + ".kel", "Textures.KEL",
             "Textures.KEL" + kJapanese});
  // Each character its own glyph, none of them the empty box, and the empty
  // boxes all alike.
  const std::u32string japanese = U"\u65E5\u672C\u8A9E";
  const int box = Width(U"\U0010FFFD");
  const std::vector<Color> empty_box = Cell(1, kTextLeft, box);
  EXPECT_TRUE(Cell(1, kTextLeft + box, box) == empty_box);
  std::vector<std::vector<Color>> glyphs;
  int x = kTextLeft;
  for (char32_t c : japanese) {
    const int width = Width(std::u32string(1, c));
    EXPECT_TRUE(Cell(0, x, box) != empty_box) << "character " << glyphs.size();
    glyphs.push_back(Cell(0, x, width));
    x += width;
  }
  for (size_t i = 0; i < glyphs.size(); ++i) {
    for (size_t j = 0; j < i; ++j) EXPECT_TRUE(glyphs[i] != glyphs[j]) << i << " " << j;
    int ink = 0;
    for (Color c : glyphs[i]) ink += c != kSilver;
    EXPECT_GT(ink, 20) << i;
  }
  // Latin letters before them are the face's own, pixel for pixel, and the
  // characters after them add ink of their own.
  const int latin = Width(U"Textures.KEL");
  EXPECT_TRUE(Cell(3, kTextLeft, latin) == Cell(2, kTextLeft, latin));
  EXPECT_GT(Ink(3), Ink(2));
}

}  // namespace
}  // namespace toolkit

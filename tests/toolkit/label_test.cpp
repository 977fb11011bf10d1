// SPDX-License-Identifier: MIT
// Labels on the machine's font engine: sizing, "&" prefixes, tabs, drawing.
#include "toolkit/label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/toolkit/toolkit_test_util.h"
#include "toolkit/application.h"
#include "toolkit/backends/headless/headless_backend.h"
#include "toolkit/image.h"

namespace toolkit {
namespace {

constexpr Color kAqua = Rgb(0, 255, 255);
constexpr Color kGround = Rgb(40, 60, 40);

class LabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.CreateForm(form_);
    // Added before the label, so it is painted beneath it; its single colour lets the tests tell
    // untouched background from ink.
    TImage* ground = form_->Add<TImage>();
    ground->SetBounds(0, 0, 200, 100);
    ground->Picture().SetBitmap(Solid(200, 100, kGround));
    label_ = form_->Add<TLabel>();
    // The zero size is a placeholder: with auto-sizing, width and height follow from the caption
    // and font, and only the position 144, 20 has to hold.
    label_->SetBounds(144, 20, 0, 0);
    label_->SetFont(FontStyle{.line_height = 20, .bold = true, .color = kAqua});
    label_->SetTransparent(true);
  }
  int Width(std::u32string_view text) { return fonts_->TextWidth(label_->Font(), text); }

  // Declared before `app_`, which is built from the engine and the backend; members are destroyed
  // in reverse order, so both outlive it.
  std::unique_ptr<FontEngine> fonts_ = FontEngine::Create();
  HeadlessBackend backend_;
  TApplication app_{backend_, *fonts_};
  PlainForm* form_ = nullptr;
  TLabel* label_ = nullptr;
};

TEST_F(LabelTest, AutoSizeFollowsEveryTextWithTheLeftEdgeFixed) {
  const struct {
    const char* caption;
    // The text whose width the label should take: "&&" counts as one "&", a single "&" adds no
    // width, and an empty caption measures as one space.
    std::u32string measured;
  } cases[] = {
      {"", U" "},       {"7", U"7"},        {"1234", U"1234"}, {"abc", U"abc"},
      {"a&&b", U"a&b"}, {"&Open", U"Open"}, {"3", U"3"},
  };
  for (const auto& c : cases) {
    label_->SetCaption(c.caption);
    EXPECT_EQ(label_->Left(), 144) << c.caption;
    EXPECT_EQ(label_->Top(), 20) << c.caption;
    EXPECT_EQ(label_->Width(), Width(c.measured)) << c.caption;
    EXPECT_EQ(label_->Height(), 20) << c.caption;
  }
  label_->SetBounds(144, 20, 1, 1);  // an auto-sized label keeps its size
  // The caption is still "3", the last of the table.
  EXPECT_EQ(label_->Width(), Width(U"3"));
  EXPECT_EQ(label_->Height(), 20);
  label_->SetCaption("1");
  const int one = label_->Width();
  label_->SetCaption("1000");
  EXPECT_GT(label_->Width(), one);
}

TEST_F(LabelTest, TabsExpandToTheNextStop) {
  // "a" ends before the first stop at eight widths of "x", so "b" starts there; the upper bound
  // leaves room for at most one space's width beyond it.
  label_->SetCaption("a\tb");
  EXPECT_GE(label_->Width(), Width(U"x") * 8 + Width(U"b"));
  EXPECT_LT(label_->Width(), Width(U"x") * 8 + Width(U"b") + Width(U" ") + 1);
}

TEST_F(LabelTest, TransparentTextOverThePictureAndTheUnderline) {
  label_->SetCaption("&8");
  form_->Show();
  app_.ProcessMessages();
  const Bitmap& f = backend_.Window(form_->Handle()).frame;
  // Only pure colours are counted; glyph edges blended with the ground fall into neither count.
  int ink = 0, ground = 0;
  for (int y = label_->Top(); y < label_->Top() + label_->Height(); ++y) {
    for (int x = label_->Left(); x < label_->Left() + label_->Width(); ++x) {
      ink += f.At(x, y) == kAqua;
      ground += f.At(x, y) == kGround;
    }
  }
  EXPECT_GT(ink, 10);
  EXPECT_GT(ground, 10);  // no box behind the text
  // The underline: one whole aqua row under the digit.
  bool underlined = false;
  // The search starts halfway down the 20-pixel line, so a solid row in the digit's upper half
  // cannot pass for the underline.
  for (int y = label_->Top() + 10; y < label_->Top() + label_->Height(); ++y) {
    bool row = true;
    for (int x = label_->Left(); x < label_->Left() + label_->Width(); ++x) {
      row = row && f.At(x, y) == kAqua;
    }
    underlined = underlined || row;
  }
  EXPECT_TRUE(underlined);
  EXPECT_EQ(f.At(label_->Left() + label_->Width(), label_->Top() + 5), kGround);
}

// A text that grows is painted whole in the one frame that follows the
// change, and one that shrinks leaves no ink of the old text behind.
TEST_F(LabelTest, ANewTextIsPaintedWholeInTheNextFrame) {
  label_->SetCaption("1");
  form_->Show();
  app_.ProcessMessages();
  for (const char* caption : {"1000", "1"}) {
    // Read before the caption changes; exactly one more present means that resizing and redrawing
    // the text share a single paint.
    const int presents = backend_.Window(form_->Handle()).presents;
    label_->SetCaption(caption);
    app_.ProcessMessages();
    EXPECT_EQ(backend_.Window(form_->Handle()).presents, presents + 1) << caption;
    const Bitmap& f = backend_.Window(form_->Handle()).frame;
    int rightmost_ink = -1;
    for (int y = label_->Top(); y < label_->Top() + label_->Height(); ++y) {
      // Scans to the frame's right edge, not the label's, so ink of "1000" left outside the box
      // once it shrinks to "1" is found.
      for (int x = label_->Left(); x < f.Width(); ++x) {
        if (f.At(x, y) == kAqua) rightmost_ink = std::max(rightmost_ink, x);
      }
    }
    EXPECT_LT(rightmost_ink, label_->Left() + label_->Width()) << caption;
    // Ink must reach into the last digit's width: "1000" cut off at the old width of "1" would
    // fail here.
    EXPECT_GE(rightmost_ink, label_->Left() + label_->Width() - Width(U"0")) << caption;
  }
}

TEST_F(LabelTest, OpaqueLabelFillsItsBox) {
  label_->SetTransparent(false);
  label_->SetColor(Rgb(1, 2, 3));
  // A space gives the box a width but no ink, so both corners show the fill alone; row 19 is the
  // last of the 20-pixel height.
  label_->SetCaption(" ");
  form_->Show();
  app_.ProcessMessages();
  const Bitmap& f = backend_.Window(form_->Handle()).frame;
  EXPECT_EQ(f.At(label_->Left(), label_->Top()), Rgb(1, 2, 3));
  EXPECT_EQ(f.At(label_->Left() + label_->Width() - 1, label_->Top() + 19), Rgb(1, 2, 3));
}

}  // namespace
}  // namespace toolkit

// SPDX-License-Identifier: MIT
// Painting: pictures unscaled and clipped, transparency, stacking, and the
// repaint rules of Visible.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/toolkit/toolkit_test_util.h"
#include "toolkit/image.h"
#include "toolkit/system_colors.h"

namespace toolkit {
namespace {

constexpr Color kRed = Rgb(255, 0, 0);
constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kBlue = Rgb(0, 0, 255);
constexpr Color kPurple = Rgb(128, 0, 128);

class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override { h_.app.CreateForm(form_); }

  TImage* AddImage(Rect r, Bitmap picture, bool transparent = false) {
    TImage* image = form_->Add<TImage>();
    image->SetBounds(r.left, r.top, r.width, r.height);
    image->Picture().SetBitmap(std::move(picture));
    image->SetTransparent(transparent);
    return image;
  }
  const Bitmap& Frame() { return h_.FrameOf(form_); }

  HeadlessApp h_;
  PlainForm* form_ = nullptr;
};

TEST_F(PaintTest, PictureUnscaledClippedAndFormColourWhereUncovered) {
  AddImage({0, 0, 199, 100}, Solid(250, 90, kRed));  // wider than the control, shorter
  form_->Show();
  h_.Drain();
  EXPECT_EQ(Frame().At(0, 0), kRed);
  EXPECT_EQ(Frame().At(198, 89), kRed);
  EXPECT_EQ(Frame().At(199, 50), kColorBtnFace);  // the control ends at 199
  EXPECT_EQ(Frame().At(100, 90), kColorBtnFace);  // the picture ends at 90
}

TEST_F(PaintTest, TransparentSkipsTheBottomLeftColourEverywhere) {
  AddImage({0, 0, 200, 100}, Solid(200, 100, kBlue));
  Bitmap sprite = Solid(4, 3, kPurple);  // bottom-left pixel purple
  sprite.Set(1, 1, kWhite);
  sprite.Set(3, 0, kRed);
  AddImage({10, 10, 4, 3}, sprite, /*transparent=*/true);
  Bitmap opaque = Solid(2, 2, kPurple);
  AddImage({20, 10, 2, 2}, opaque, /*transparent=*/false);
  form_->Show();
  h_.Drain();
  EXPECT_EQ(Frame().At(10, 12), kBlue);  // the bottom-left pixel itself
  EXPECT_EQ(Frame().At(10, 10), kBlue);  // a purple pixel inside the picture too
  EXPECT_EQ(Frame().At(11, 11), kWhite);
  EXPECT_EQ(Frame().At(13, 10), kRed);
  EXPECT_EQ(Frame().At(20, 10), kPurple);  // not transparent: drawn whole
}

TEST_F(PaintTest, LaterPicturesPaintOverEarlierOnes) {
  AddImage({0, 0, 200, 100}, Solid(200, 100, kBlue));
  AddImage({5, 5, 10, 10}, Solid(10, 10, kRed));
  form_->Show();
  h_.Drain();
  EXPECT_EQ(Frame().At(5, 5), kRed);
  EXPECT_EQ(Frame().At(4, 5), kBlue);
}

TEST_F(PaintTest, VisibleRepaintsOnlyOnChange) {
  AddImage({0, 0, 200, 100}, Solid(200, 100, kBlue));
  TImage* highlight = AddImage({50, 20, 30, 30}, Solid(30, 30, kRed));
  highlight->SetVisible(false);
  form_->Show();
  h_.Drain();
  const int presents = h_.PresentsOf(form_);
  EXPECT_EQ(Frame().At(60, 30), kBlue);

  highlight->SetVisible(false);  // the value it has
  h_.Drain();
  EXPECT_EQ(h_.PresentsOf(form_), presents);

  highlight->SetVisible(true);
  h_.Drain();
  EXPECT_EQ(h_.PresentsOf(form_), presents + 1);
  EXPECT_EQ(h_.backend.Window(form_->Handle()).last_dirty, (Rect{50, 20, 30, 30}));
  EXPECT_EQ(Frame().At(60, 30), kRed);

  highlight->SetVisible(true);
  h_.Drain();
  EXPECT_EQ(h_.PresentsOf(form_), presents + 1);

  highlight->SetVisible(false);  // repaints what lies beneath
  h_.Drain();
  EXPECT_EQ(h_.PresentsOf(form_), presents + 2);
  EXPECT_EQ(Frame().At(60, 30), kBlue);
}

TEST_F(PaintTest, RepaintWaitsUntilTheQueueIsEmpty) {
  TImage* image = AddImage({0, 0, 10, 10}, Solid(10, 10, kRed));
  form_->Show();
  h_.Drain();
  const int presents = h_.PresentsOf(form_);
  int during = -1;
  h_.backend.MoveMouse(form_->Handle(), 1, 1);
  image->OnMouseMove = [&](TObject*, uint32_t, int, int) {
    image->SetVisible(false);
    image->SetVisible(true);
    image->SetVisible(false);
    during = h_.PresentsOf(form_);
  };
  h_.Drain();
  EXPECT_EQ(during, presents);
  EXPECT_EQ(h_.PresentsOf(form_), presents + 1);
}

// Where the backend lends the window's own pixels, the form paints straight
// into them and presents them; the first paint into pixels it has not
// painted (new ones, as a new surface) is whole, whatever was asked for.
TEST_F(PaintTest, PaintsStraightIntoPixelsTheBackendLends) {
  constexpr Color kStale = Rgb(1, 2, 3);
  h_.backend.LendFrames(true);
  AddImage({0, 0, 50, 40}, Solid(50, 40, kRed));
  form_->Show();
  h_.Drain();
  const HeadlessBackend::WindowState& window = h_.backend.Window(form_->Handle());
  const Bitmap& frame = Frame();
  ASSERT_EQ(window.lent.size(), size_t(frame.Width()) * frame.Height());
  ASSERT_FALSE(frame.Empty());
  EXPECT_TRUE(std::equal(window.lent.begin(), window.lent.end(), frame.Pixels()));
  EXPECT_EQ(window.lent[0], kRed);
  EXPECT_EQ(window.lent[size_t(10) * frame.Width() + 60], kColorBtnFace);

  h_.backend.RenewLentPixels(form_->Handle(), kStale);
  form_->Invalidate(Rect{0, 0, 1, 1});
  h_.app.ProcessMessages();
  EXPECT_EQ(std::count(window.lent.begin(), window.lent.end(), kStale), 0);
  EXPECT_EQ(window.lent[0], kRed);
  EXPECT_EQ(window.lent[size_t(10) * frame.Width() + 60], kColorBtnFace);
  EXPECT_EQ(h_.backend.Window(form_->Handle()).last_dirty,
            (Rect{0, 0, frame.Width(), frame.Height()}));
}

}  // namespace
}  // namespace toolkit

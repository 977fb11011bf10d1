// SPDX-License-Identifier: MIT
// Painting: pictures unscaled and clipped, transparency, stacking, and the
// repaint rules of Visible.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// What is marked between two paints is painted as one rectangle: the
// smallest that holds every mark, cut to the window (200 x 100); a mark
// inside what is marked already, or an empty one, adds nothing.
TEST_F(PaintTest, MarksBetweenTwoPaintsArePaintedAsTheirUnionInTheWindow) {
  AddImage({0, 0, 200, 100}, Solid(200, 100, kBlue));
  form_->Show();
  h_.Drain();
  struct Case {
    std::vector<Rect> marks;
    Rect painted;  // empty: nothing presented
  };
  for (const Case& c : {
           Case{{{10, 10, 20, 20}, {15, 15, 5, 5}}, {10, 10, 20, 20}},
           Case{{{10, 10, 20, 20}, {10, 10, 20, 20}}, {10, 10, 20, 20}},
           Case{{{10, 10, 20, 20}, {25, 25, 10, 10}}, {10, 10, 25, 25}},
           Case{{{10, 10, 20, 20}, {10, 10, 20, 21}}, {10, 10, 20, 21}},
           Case{{{10, 10, 20, 20}, {10, 10, 21, 20}}, {10, 10, 21, 20}},
           Case{{{10, 10, 20, 20}, {9, 10, 1, 1}}, {9, 10, 21, 20}},
           Case{{{10, 10, 20, 20}, {10, 9, 1, 1}}, {10, 9, 20, 21}},
           Case{{{10, 10, 20, 20}, {30, 30, 0, 0}, {12, 12, 0, 5}}, {10, 10, 20, 20}},
           Case{{{0, 0, 0, 0}, {5, 5, 1, 1}}, {5, 5, 1, 1}},
           Case{{{50, 50, 0, 0}, {50, 50, 1, 1}}, {50, 50, 1, 1}},
           Case{{{5, 5, 1, 1}, {0, 0, 0, 0}}, {5, 5, 1, 1}},
           Case{{{-5, -5, 10, 10}, {-1, 0, 1, 1}, {0, 0, 5, 5}}, {0, 0, 5, 5}},
           Case{{{190, 90, 20, 20}, {195, 95, 2, 2}}, {190, 90, 10, 10}},
           Case{{{190, 90, 20, 20}, {200, 0, 5, 5}}, {190, 90, 10, 10}},
           Case{{{200, 0, 5, 5}, {0, 100, 5, 5}}, {}},
           Case{{{50, 50, 0, 0}}, {}},
       }) {
    const int presents = h_.PresentsOf(form_);
    for (const Rect& mark : c.marks) form_->Invalidate(mark);
    h_.app.ProcessMessages();
    if (c.painted.Empty()) {
      EXPECT_EQ(h_.PresentsOf(form_), presents) << c.marks.front().left;
    } else {
      EXPECT_EQ(h_.PresentsOf(form_), presents + 1) << c.marks.front().left;
      EXPECT_EQ(h_.backend.Window(form_->Handle()).last_dirty, c.painted)
          << c.marks.front().left << " " << c.marks.back().left;
    }
  }
}

// A control marks only what lies inside it, and nothing while it is hidden.
TEST_F(PaintTest, AControlMarksWithinItselfAndNothingWhileHidden) {
  AddImage({0, 0, 200, 100}, Solid(200, 100, kBlue));
  TImage* image = AddImage({50, 20, 30, 30}, Solid(30, 30, kRed));
  form_->Show();
  h_.Drain();
  const int presents = h_.PresentsOf(form_);
  image->Invalidate(Rect{-5, -5, 10, 10});
  image->Invalidate(Rect{1, 1, 2, 2});
  h_.app.ProcessMessages();
  EXPECT_EQ(h_.PresentsOf(form_), presents + 1);
  EXPECT_EQ(h_.backend.Window(form_->Handle()).last_dirty, (Rect{50, 20, 5, 5}));

  form_->Invalidate(Rect{50, 20, 30, 30});
  image->Invalidate(Rect{25, 25, 10, 10});  // within what the form has marked
  h_.app.ProcessMessages();
  EXPECT_EQ(h_.backend.Window(form_->Handle()).last_dirty, (Rect{50, 20, 30, 30}));

  form_->Invalidate(Rect{50, 20, 29, 30});  // all of it but its last column
  image->Invalidate(Rect{29, 29, 1, 1});
  h_.app.ProcessMessages();
  EXPECT_EQ(h_.backend.Window(form_->Handle()).last_dirty, (Rect{50, 20, 30, 30}));

  image->SetVisible(false);
  h_.app.ProcessMessages();
  const int hidden = h_.PresentsOf(form_);
  image->Invalidate(Rect{0, 0, 30, 30});
  image->Invalidate();
  h_.app.ProcessMessages();
  EXPECT_EQ(h_.PresentsOf(form_), hidden);
  EXPECT_EQ(Frame().At(60, 30), kBlue);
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

// SPDX-License-Identifier: MIT
// The painted buttons of both windows: which pointer moves light them, and
// what a press, a drag and a release on them do.
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/ui/ui_run.h"
#include "ui/Kel.h"
#include "ui/kel2.h"

namespace ui_test {
namespace {

using toolkit::MouseButton;
using toolkit::Point;
using toolkit::Rect;

constexpr uint32_t kHeld = toolkit::kLeftButton;
// One listed package, `a.kel`, after a line with the count. Any save with `b.kel` ticked as well
// gives different bytes.
constexpr char kMountFile[] = "1\r\na.kel\r\n";

// `lit` is the state after the last move; the states between the moves are not checked.
struct MoveCase {
  Window window;
  std::vector<Point> moves;
  bool lit;
};

// Every point as the design writes it down.
TEST(HotSpotTest, MovesOverTheBackgroundLightTheButtonOnlyInsideTheHotSpot) {
  // This control spans x 296 to 368 and y 205 to 277, wider than the hot-spot on all sides. Points
  // between the two, such as 300,210, keep a lit button lit but cannot light it.
  const Rect ok{296, 205, 73, 73};     // the OK highlight picture's control
  const Rect about{319, 184, 50, 41};  // the About highlight picture's control
  const std::vector<MoveCase> cases = {
      // The OK button, 304 < X < 350 and 213 < Y < 262: lit just inside its
      // corners, unlit on each edge.
      {Window::kMain, {{305, 214}}, true},
      {Window::kMain, {{349, 261}}, true},
      {Window::kMain, {{304, 214}}, false},
      {Window::kMain, {{305, 213}}, false},
      {Window::kMain, {{350, 261}}, false},
      {Window::kMain, {{349, 262}}, false},
      // The About button, 318 < X < 360 and 184 < Y < 217.
      {Window::kAbout, {{319, 185}}, true},
      {Window::kAbout, {{359, 216}}, true},
      {Window::kAbout, {{318, 200}}, false},
      {Window::kAbout, {{319, 184}}, false},
      {Window::kAbout, {{360, 216}}, false},
      {Window::kAbout, {{359, 217}}, false},
      // Once lit, a see-through corner of the highlight, off the hot-spot,
      // still belongs to it; the next move over the background puts it out.
      {Window::kMain, {kOkButton, {300, 210}}, true},
      {Window::kMain, {kOkButton, {300, 210}, {290, 210}}, false},
      {Window::kMain, {kOkButton, {368, 277}}, true},
      // The strip of the highlight's rectangle that its bitmap leaves
      // uncovered still belongs to it.
      {Window::kAbout, {kAboutButton, {365, 222}}, true},
      {Window::kAbout, {kAboutButton, {365, 222}, {370, 222}}, false},
  };
  for (const MoveCase& c : cases) {
    std::string trace = c.window == Window::kMain ? "main:" : "about:";
    for (Point p : c.moves) trace += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    SCOPED_TRACE(trace);
    // A new run for each case, so the button starts unlit and no earlier move counts.
    UiRun run;
    run.WriteFile("kel.ini", kMountFile);
    if (c.window == Window::kAbout) run.OpenAbout();
    toolkit::Bitmap unlit;
    // Queued after the About window opens and before the first move, so it copies the frame while
    // the button is still unlit.
    run.Then([&] { unlit = run.Frame(c.window); });
    for (Point p : c.moves) run.Move(c.window, p);
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.Lit(c.window), c.lit);
    const Rect highlight = c.window == Window::kMain ? ok : about;
    // Only the highlight's rectangle is compared, since nothing else in the window should depend
    // on the button.
    const bool shows_background =
        Region(run.Frame(c.window), highlight) == Region(unlit, highlight);
    EXPECT_EQ(shows_background, !c.lit) << "the frame shows what Visible says";
  }
}

// `lit_after` is read once the run has stopped. A main window that has saved and ended still
// counts as lit, while an About window closed by its button counts as unlit.
struct GestureCase {
  const char* what;
  Window window;
  std::function<void(UiRun&)> gesture;
  bool acts;  // main: saves and ends; About: closes
  bool lit_after;
};

TEST(HotSpotTest, PressDragReleaseOutcomes) {
  const Point main_corner{298, 207};   // a see-through corner of the lit button
  const Point off_hot_spot{300, 210};  // in the highlight, off the hot-spot
  // The control spans x 319 to 368 and y 184 to 224, so 366,223 is inside it, though well off the
  // hot-spot.
  const Point about_strip{366, 223};   // the strip the About highlight leaves bare
  const std::vector<GestureCase> cases = {
      {"main: press and release on the lit button", Window::kMain,
       [&](UiRun& r) {
         r.LightOk();
         r.Press(Window::kMain, kOkButton);
         // The press captured the highlight, so its whole rectangle counts for the release. Being
         // off the hot-spot at 298,207 does not matter.
         r.Move(Window::kMain, main_corner, kHeld);
         r.Release(Window::kMain, main_corner);
       },
       true, true},
      {"main: press on the lit button, release off it", Window::kMain,
       [](UiRun& r) {
         r.LightOk();
         r.Press(Window::kMain, kOkButton);
         // The highlight holds the capture, so the background does not see this move and cannot
         // put the button out. It stays lit although the pointer has left it.
         r.Move(Window::kMain, {250, 150}, kHeld);
         r.Release(Window::kMain, {250, 150});
       },
       false, true},
      {"main: press on the background, drag into the hot-spot, release there", Window::kMain,
       [](UiRun& r) {
         // Here the background holds the capture and gets both the move that lights the button and
         // the click. In the main window a background click acts while the button is lit; the same
         // gesture in the About window only lights it.
         r.Press(Window::kMain, kMainBackground);
         r.Move(Window::kMain, kOkButton, kHeld);
         r.Release(Window::kMain, kOkButton);
       },
       true, true},
      {"main: press on the background, drag through the hot-spot and off it, release",
       Window::kMain,
       [&](UiRun& r) {
         r.Press(Window::kMain, kMainBackground);
         r.Move(Window::kMain, kOkButton, kHeld);
         // Still sent to the background although it is outside the window, and it puts the button
         // out. The next point, 300,210, is short of the hot-spot's x > 304, so the release finds
         // the button unlit and saves nothing.
         r.Move(Window::kMain, {-20, 400}, kHeld);
         r.Move(Window::kMain, off_hot_spot, kHeld);
         r.Release(Window::kMain, off_hot_spot);
       },
       false, false},
      {"main: click on the background, button unlit", Window::kMain,
       [](UiRun& r) { r.Click(Window::kMain, kMainBackground); }, false, false},
      {"main: right click on the lit button", Window::kMain,
       [](UiRun& r) {
         r.LightOk();
         r.Click(Window::kMain, kOkButton, MouseButton::kRight);
       },
       false, true},
      {"main: middle click on the lit button", Window::kMain,
       [](UiRun& r) {
         r.LightOk();
         r.Click(Window::kMain, kOkButton, MouseButton::kMiddle);
       },
       false, true},
      {"about: press and release on the lit button", Window::kAbout,
       [&](UiRun& r) {
         r.Move(Window::kAbout, kAboutButton);
         r.Press(Window::kAbout, kAboutButton);
         // Released on the strip its bitmap leaves bare, the highlight still clicks: the control's
         // rectangle decides, not the picture's.
         r.Move(Window::kAbout, about_strip, kHeld);
         r.Release(Window::kAbout, about_strip);
       },
       true, false},
      {"about: press on the lit button, release off it", Window::kAbout,
       [](UiRun& r) {
         r.Move(Window::kAbout, kAboutButton);
         r.Press(Window::kAbout, kAboutButton);
         r.Move(Window::kAbout, {250, 150}, kHeld);
         r.Release(Window::kAbout, {250, 150});
       },
       false, true},
      {"about: press on the background, drag into the hot-spot, release there", Window::kAbout,
       [](UiRun& r) {
         r.Press(Window::kAbout, kAboutBackground);
         r.Move(Window::kAbout, kAboutButton, kHeld);
         r.Release(Window::kAbout, kAboutButton);
       },
       false, true},
      {"about: click on the banner, button unlit", Window::kAbout,
       [](UiRun& r) {
         r.Click(Window::kAbout, {100, 70});
       },
       false, false},
      {"about: right click on the lit button", Window::kAbout,
       [](UiRun& r) {
         r.Move(Window::kAbout, kAboutButton);
         r.Click(Window::kAbout, kAboutButton, MouseButton::kRight);
       },
       false, true},
      {"about: middle click on the lit button", Window::kAbout,
       [](UiRun& r) {
         r.Move(Window::kAbout, kAboutButton);
         r.Click(Window::kAbout, kAboutButton, MouseButton::kMiddle);
       },
       false, true},
  };
  for (const GestureCase& c : cases) {
    SCOPED_TRACE(c.what);
    UiRun run;
    run.WriteFile("kel.ini", kMountFile);
    run.WriteFile("b.kel");
    // Must come before the About window opens, because the main window takes no input while it is
    // showing.
    run.ClickRow(1, 5);  // so that a save shows in the bytes
    if (c.window == Window::kAbout) run.OpenAbout();
    c.gesture(run);
    // Read as the last step of the script. A main window case that ends earlier may leave it
    // false, which is harmless as only the About cases check it.
    bool about_shown = false;
    run.Then([&] { about_shown = run.Shown(Window::kAbout); });
    const bool ended = run.Run();
    EXPECT_EQ(run.Lit(c.window), c.lit_after);
    EXPECT_TRUE(run.ErrorBoxes().empty());
    if (c.window == Window::kMain) {
      EXPECT_EQ(ended, c.acts);
      // A save writes both ticked names under the new count, 2. Without one the file keeps its
      // single entry, although `b.kel` is ticked in the list.
      EXPECT_EQ(run.MountFile(), c.acts ? "2\r\na.kel\r\nb.kel\r\n" : kMountFile);
      EXPECT_EQ(run.Entries().size(), 2u);
    } else {
      // Closing the About window neither ends the program nor saves the pending tick.
      EXPECT_FALSE(ended);
      EXPECT_EQ(about_shown, !c.acts);
      EXPECT_EQ(run.MountFile(), kMountFile);
    }
  }
}

// The press on the background keeps the capture there, so the later moves reach the control that
// does the lighting. Without it they would go to the highlight, which lies under the pointer once
// lit, and the test would prove nothing.
TEST(HotSpotTest, LightingALitButtonAgainRepaintsNothing) {
  UiRun run;
  run.WriteFile("kel.ini", kMountFile);
  int presents_lit = 0, presents_after = 0;
  auto presents = [&run] { return run.Backend().Window(ui::Form1->Handle()).presents; };
  run.Press(Window::kMain, kMainBackground);
  run.Move(Window::kMain, kOkButton, kHeld);
  run.Then([&] { presents_lit = presents(); });
  // This point and the next are inside the hot-spot, x 305 to 349 and y 214 to 261, so each asks
  // for a light that is already on.
  run.Move(Window::kMain, {306, 215}, kHeld);
  run.Move(Window::kMain, {348, 260}, kHeld);
  run.Then([&] { presents_after = presents(); });
  EXPECT_FALSE(run.Run());
  EXPECT_TRUE(run.Lit(Window::kMain));
  // Guards the comparison below, which would also hold if both counts had stayed 0.
  EXPECT_GT(presents_lit, 0);
  EXPECT_EQ(presents_after, presents_lit);
}

}  // namespace
}  // namespace ui_test

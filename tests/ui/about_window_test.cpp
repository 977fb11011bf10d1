// SPDX-License-Identifier: MIT
// The About window in whole runs: opened from the sun icon, closed by its
// painted button, any number of times, over a main window that keeps its
// list and is not built again.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/ui/ui_run.h"
#include "toolkit/system_colors.h"
#include "ui/Kel.h"
#include "ui/kel2.h"

namespace ui_test {
namespace {

using Entries = std::vector<Entry>;

TEST(AboutWindowTest, OpensAndClosesOverAMainWindowThatIsNotBuiltAgain) {
  UiRun run;
  run.WriteFile("kel.ini", "1\r\na.kel\r\n");
  run.WriteFile("b.kel");
  run.ClickRow(1, 5);
  run.ClickRow(0, 60);  // selects a.kel
  // A package file that appears later would show if the list were built again.
  run.Then([&] { run.WriteFile("late.kel"); });
  struct Showing {
    bool shown, lit, main_enabled;
  };
  std::vector<Showing> showings;
  for (int i = 0; i < 3; ++i) {
    run.OpenAbout();
    run.Then([&] {
      showings.push_back({run.Shown(Window::kAbout), run.Lit(Window::kAbout),
                          run.Backend().Window(ui::Form1->Handle()).enabled});
    });
    run.ClickRow(0, 5);  // the main window takes no input meanwhile
    run.CloseAbout();
  }
  run.SwitchAwayAndBack();
  bool main_active = false;
  run.Then([&] { main_active = run.Backend().ActiveWindow() == ui::Form1->Handle(); });
  // The list has the focus again, with a.kel still selected.
  run.PressKey(toolkit::Key::kSpace);
  EXPECT_FALSE(run.Run());

  ASSERT_EQ(showings.size(), 3u);
  for (const Showing& s : showings) {
    EXPECT_TRUE(s.shown);
    EXPECT_FALSE(s.lit) << "each showing starts with the button unlit";
    EXPECT_FALSE(s.main_enabled);
  }
  EXPECT_FALSE(run.Shown(Window::kAbout));
  EXPECT_TRUE(main_active);
  EXPECT_EQ(run.Entries(), (Entries{{"a.kel", false}, {"b.kel", true}}));
  EXPECT_EQ(run.CountLabel(), "2");
  EXPECT_EQ(run.MountFile(), "1\r\na.kel\r\n");
  EXPECT_TRUE(run.ErrorBoxes().empty());
}

TEST(AboutWindowTest, ACloseRequestOfTheMainWindowEndsTheRunWithoutSaving) {
  UiRun run;
  run.WriteFile("kel.ini", "1\r\na.kel\r\n");
  run.WriteFile("b.kel");
  run.ClickRow(1, 5);  // ticks b.kel
  run.LightOk();
  run.OpenAbout();
  run.CloseRequest();
  EXPECT_TRUE(run.Run()) << "the program still runs";
  EXPECT_FALSE(run.Shown(Window::kAbout));
  EXPECT_EQ(run.MountFile(), "1\r\na.kel\r\n");
  EXPECT_TRUE(run.ErrorBoxes().empty());
}

TEST(AboutWindowTest, CentredAtFirstShowingAndKeptThere) {
  struct Case {
    toolkit::Size screen;
    toolkit::Point about, main;
  };
  for (const Case& c :
       {Case{{1024, 768}, {323, 267}, {315, 239}}, Case{{1280, 1024}, {451, 395}, {443, 367}},
        Case{{300, 200}, {0, 0}, {0, 0}}}) {
    SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
    UiRun run;
    run.WriteFile("kel.ini", "0\r\n");
    run.Backend().SetScreenSize(c.screen);
    toolkit::Point first;
    run.OpenAbout();
    run.Then([&] { first = run.Position(Window::kAbout); });
    run.CloseAbout();
    run.Then([&] { run.Backend().SetScreenSize({640, 480}); });
    run.OpenAbout();
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.Position(Window::kMain), c.main);
    EXPECT_EQ(first, c.about);
    EXPECT_EQ(run.Position(Window::kAbout), c.about) << "later showings keep the position";
    EXPECT_TRUE(run.Shown(Window::kAbout));
  }
}

TEST(AboutWindowTest, BottomRowShowsTheWindowColourAndTheLitButtonItsBitmap) {
  UiRun run;
  run.WriteFile("kel.ini", "0\r\n");
  run.OpenAbout();
  toolkit::Bitmap unlit;
  run.Then([&] { unlit = run.Frame(Window::kAbout); });
  run.Move(Window::kAbout, kAboutButton);
  EXPECT_FALSE(run.Run());
  const toolkit::Bitmap& lit = run.Frame(Window::kAbout);
  const toolkit::Size client{377, 234};
  ASSERT_EQ(lit.Width(), client.width);
  ASSERT_EQ(lit.Height(), client.height);
  const std::vector<toolkit::Color> window_colour(client.width, ui::Form2->Color());
  EXPECT_EQ(Region(lit, {0, client.height - 1, client.width, 1}), window_colour);
  EXPECT_EQ(ui::Form2->Color(), toolkit::kColorBtnFace);

  const toolkit::Bitmap& background = ui::Form2->Image1->Picture().Bitmap();
  const toolkit::Bitmap& highlight = ui::Form2->Image2->Picture().Bitmap();
  const toolkit::Rect button{319, 184, 50, 41};  // the highlight picture
  EXPECT_EQ(Region(unlit, button), Region(background, button));
  // Opaque, drawn at the control's top-left; the 6-pixel strips at its right
  // and bottom show the background.
  EXPECT_EQ(Region(lit, button),
            Region(Compose(unlit, highlight, {button.left, button.top}, false), button));
  EXPECT_NE(Region(lit, button), Region(unlit, button));
}

}  // namespace
}  // namespace ui_test

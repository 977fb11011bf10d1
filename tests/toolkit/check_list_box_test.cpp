// SPDX-License-Identifier: MIT
// The check list box: toggles by mouse and key, selection keys, the scroll
// bar, row drawing and the repaint of a changed check box.
#include "toolkit/check_list_box.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"
#include "tests/toolkit/toolkit_test_util.h"
#include "toolkit/system_colors.h"

namespace toolkit {
namespace {

// The list at 16,48, 177 x 201: rows of 13 from client 2,2; 15 whole rows.
constexpr int kLeft = 16, kTop = 48;
constexpr int kRowLeft = kLeft + 2, kRowTop = kTop + 2;

// A form with the list on it, shown.
struct ListRig {
  ListRig() {
    h.app.CreateForm(form);
    form->SetClientWidth(220);
    form->SetClientHeight(260);
    list = form->Add<TCheckListBox>();
    list->SetBounds(kLeft, kTop, 177, 201);
    list->OnClickCheck = [this](TObject*) { ++click_checks; };
    form->Show();
  }
  void Fill(int n) {
    for (int i = 0; i < n; ++i) list->Items.Add("entry " + std::to_string(i));
  }
  WindowHandle W() const { return form->Handle(); }
  const Bitmap& Frame() { return h.FrameOf(form); }

  HeadlessApp h;
  PlainForm* form = nullptr;
  TCheckListBox* list = nullptr;
  int click_checks = 0;
};

int RowY(int row) { return kRowTop + 13 * row + 6; }

class CheckListBoxTest : public ::testing::Test {
 protected:
  ListRig r_;
  TCheckListBox*& list_ = r_.list;
};

TEST_F(CheckListBoxTest, AddAppendsUncheckedUnsortedAndKeepsTextsWhole) {
  const std::string with_nul("a\0b", 3);
  const std::string long_text(5000, 'x');
  EXPECT_EQ(list_->Items.Add("b.kel"), 0);
  EXPECT_EQ(list_->Items.Add("a.kel"), 1);
  EXPECT_EQ(list_->Items.Add("a.kel"), 2);
  EXPECT_EQ(list_->Items.Add(with_nul), 3);
  EXPECT_EQ(list_->Items.Add(long_text), 4);
  EXPECT_EQ(list_->Items.Count(), 5);
  EXPECT_EQ(list_->Items[0], "b.kel");
  EXPECT_EQ(list_->Items[1], "a.kel");
  EXPECT_EQ(list_->Items[3], with_nul);
  EXPECT_EQ(list_->Items[4], long_text);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(list_->Checked(i));
  EXPECT_THROW(list_->Items[5], platform::Exception);
  EXPECT_THROW(list_->SetChecked(-1, true), platform::Exception);
}

// Room asked for ahead keeps the entries as they are, checks included, and
// the list takes its entries after it; room that memory cannot give leaves
// the list growing entry by entry.
TEST_F(CheckListBoxTest, RoomAskedForKeepsTheEntriesAndTheirChecks) {
  const std::string with_nul("a\0b", 3);
  list_->Items.Add("b.kel");
  list_->Items.Add(with_nul);
  list_->SetChecked(1, true);
  for (const size_t room : {size_t{3}, SIZE_MAX / 2}) {
    list_->Items.Reserve(room);
    EXPECT_EQ(list_->Items[0], "b.kel");
    EXPECT_EQ(list_->Items[1], with_nul);
    EXPECT_FALSE(list_->Checked(0));
    EXPECT_TRUE(list_->Checked(1));
  }
  EXPECT_EQ(list_->Items.Add("a.kel"), 2);
  EXPECT_EQ(list_->Items[2], "a.kel");
  EXPECT_FALSE(list_->Checked(2));
  EXPECT_EQ(list_->Items.Count(), 3);
}

// Entries added as shares of a list read as that list's texts, among copies
// before and after them, with their own checks, also once the caller has let
// go of the list: the list box keeps it. A text of a second list is copied.
TEST_F(CheckListBoxTest, SharedTextsReadAsTheirListAmongCopies) {
  const std::string with_nul("n\0l", 3);
  auto names = std::make_shared<const platform::NameList>(
      platform::NameList{"x.kel", "y.kel", std::string_view(with_nul)});
  auto other = std::make_shared<const platform::NameList>(platform::NameList{"other.kel"});
  TCheckListItems& items = list_->Items;
  EXPECT_EQ(items.Add("a.kel"), 0);
  EXPECT_EQ(items.AddShared(names, 2), 1);
  EXPECT_EQ(items.Add("b.kel"), 2);
  EXPECT_EQ(items.AddShared(names, 0), 3);
  EXPECT_EQ(items.AddShared(other, 0), 4);
  EXPECT_EQ(items.Add("c.kel"), 5);
  list_->SetChecked(3, true);
  names.reset();
  other.reset();
  const std::vector<std::string> texts{"a.kel", with_nul, "b.kel", "x.kel", "other.kel", "c.kel"};
  ASSERT_EQ(items.Count(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(items[i], texts[i]) << i;
    EXPECT_EQ(list_->Checked(i), i == 3) << i;
  }
  EXPECT_THROW(items[6], platform::Exception);
}

struct PressCase {
  const char* name;
  std::function<void(HeadlessBackend&, WindowHandle)> script;
  bool checked0;
  int item_index;
  int click_checks;
};

TEST_F(CheckListBoxTest, MousePressTable) {
  const MouseButton kR = MouseButton::kRight, kM = MouseButton::kMiddle;
  const int y0 = RowY(0);
  const std::vector<PressCase> cases = {
      {"left 14 from the row's left toggles and selects",
       [=](HeadlessBackend& b, WindowHandle w) { b.Click(w, kRowLeft + 14, y0); }, true, 0, 1},
      {"left 15 from it only selects",
       [=](HeadlessBackend& b, WindowHandle w) { b.Click(w, kRowLeft + 15, y0); }, false, 0, 0},
      {"left at the row's left edge",
       [=](HeadlessBackend& b, WindowHandle w) { b.Click(w, kRowLeft, y0); }, true, 0, 1},
      {"right in the check column toggles without selecting",
       [=](HeadlessBackend& b, WindowHandle w) { b.Click(w, kRowLeft + 3, y0, kR); }, true, -1, 1},
      {"middle in the check column toggles",
       [=](HeadlessBackend& b, WindowHandle w) { b.Click(w, kRowLeft + 3, y0, kM); }, true, -1, 1},
      {"right on the text does nothing",
       [=](HeadlessBackend& b, WindowHandle w) { b.Click(w, kRowLeft + 40, y0, kR); }, false, -1,
       0},
      {"double-click on the box toggles twice",
       [=](HeadlessBackend& b, WindowHandle w) { b.DoubleClick(w, kRowLeft + 5, y0); }, false, 0,
       2},
      {"double-click on the text changes nothing",
       [=](HeadlessBackend& b, WindowHandle w) { b.DoubleClick(w, kRowLeft + 40, y0); }, false, 0,
       0},
      {"below the last row toggles nothing",
       [=](HeadlessBackend& b, WindowHandle w) { b.Click(w, kRowLeft + 3, RowY(3)); }, false, -1,
       0},
      {"dragging with the left button moves the selection, and toggles nothing",
       [=](HeadlessBackend& b, WindowHandle w) {
         b.Press(w, kRowLeft + 40, RowY(2));
         b.MoveMouse(w, kRowLeft + 3, RowY(1), kLeftButton);
         b.MoveMouse(w, kRowLeft + 3, -50, kLeftButton);
         b.Release(w, kRowLeft + 3, -50);
         b.MoveMouse(w, kRowLeft + 40, RowY(2));
       },
       false, 0, 0},
      {"the frame is not a row", [=](HeadlessBackend& b, WindowHandle w) { b.Click(w, kLeft, y0); },
       false, -1, 0},
  };
  for (const PressCase& c : cases) {
    ListRig r;
    r.Fill(3);
    c.script(r.h.backend, r.W());
    r.h.Drain();
    EXPECT_EQ(r.list->Checked(0), c.checked0) << c.name;
    EXPECT_FALSE(r.list->Checked(1)) << c.name;
    EXPECT_EQ(r.list->ItemIndex(), c.item_index) << c.name;
    EXPECT_EQ(r.click_checks, c.click_checks) << c.name;
  }
}

TEST_F(CheckListBoxTest, SpaceTogglesTheSelectedEntry) {
  r_.Fill(3);
  HeadlessBackend& b = r_.h.backend;
  b.PressKey(r_.W(), Key::kSpace);  // nothing selected
  b.Then([&] { EXPECT_FALSE(list_->Checked(0)); });
  b.Click(r_.W(), kRowLeft + 40, RowY(1));
  b.PressKey(r_.W(), Key::kSpace);
  b.Then([&] { EXPECT_TRUE(list_->Checked(1)); });
  b.PressKey(r_.W(), Key::kSpace);
  b.Then([&] { EXPECT_FALSE(list_->Checked(1)); });
  b.PressKey(r_.W(), Key::kSpace);
  r_.h.Drain();
  EXPECT_TRUE(list_->Checked(1));
  EXPECT_FALSE(list_->Checked(0));
  EXPECT_EQ(r_.click_checks, 3);
}

TEST_F(CheckListBoxTest, SelectionKeysMoveAndKeepInView) {
  r_.Fill(40);
  const struct {
    Key key;
    int item_index;
    int top_index;
  } steps[] = {
      {Key::kDown, 0, 0},  {Key::kDown, 1, 0},   {Key::kUp, 0, 0},        {Key::kUp, 0, 0},
      {Key::kRight, 1, 0}, {Key::kLeft, 0, 0},   {Key::kPageDown, 14, 0}, {Key::kPageDown, 28, 14},
      {Key::kEnd, 39, 25}, {Key::kDown, 39, 25}, {Key::kPageUp, 25, 25},  {Key::kPageUp, 11, 11},
      {Key::kHome, 0, 0},
  };
  for (const auto& step : steps) {
    r_.h.backend.PressKey(r_.W(), step.key);
    r_.h.Drain();
    EXPECT_EQ(list_->ItemIndex(), step.item_index) << int(step.key);
    EXPECT_EQ(list_->TopIndex(), step.top_index) << int(step.key);
  }
  EXPECT_EQ(r_.click_checks, 0);
}

TEST_F(CheckListBoxTest, ScrollBarOnlyWhenRowsDoNotFit) {
  r_.Fill(15);
  r_.h.Drain();
  EXPECT_FALSE(list_->ScrollBarVisible());
  EXPECT_EQ(list_->VisibleRows(), 15);
  // The 2 pixels below the fifteenth row show the list's background.
  EXPECT_EQ(r_.Frame().At(kRowLeft + 100, kRowTop + 195), kColorSilver);
  EXPECT_EQ(r_.Frame().At(kRowLeft + 100, kRowTop + 196), kColorSilver);
  EXPECT_EQ(r_.Frame().At(kRowLeft + 172, kRowTop + 100), kColorSilver);
  list_->Items.Add("sixteenth");
  r_.h.Drain();
  EXPECT_TRUE(list_->ScrollBarVisible());
  EXPECT_EQ(list_->RowsRect().width, 173 - 17);
  EXPECT_NE(r_.Frame().At(kRowLeft + 165, kRowTop + 100), kColorSilver);
}

TEST_F(CheckListBoxTest, ScrollBarWorks) {
  r_.Fill(100);  // 85 rows to scroll
  HeadlessBackend& b = r_.h.backend;
  const int bar_x = kRowLeft + 173 - 8;
  const int up_y = kRowTop + 8, down_y = kRowTop + 197 - 8;
  auto expect_top = [&](int top, const char* what) {
    b.Then([&, top, what] { EXPECT_EQ(list_->TopIndex(), top) << what; });
  };
  b.Click(r_.W(), bar_x, down_y);
  expect_top(1, "down arrow");
  b.Click(r_.W(), bar_x, up_y);
  b.Click(r_.W(), bar_x, up_y);
  expect_top(0, "up arrow, stopping at the top");
  b.Click(r_.W(), bar_x, down_y - 30);
  expect_top(15, "track below the thumb pages down");
  b.Wheel(r_.W(), kRowLeft + 50, kRowTop + 50, -2);
  expect_top(21, "wheel towards the user");
  b.Wheel(r_.W(), kRowLeft + 50, kRowTop + 50, 1);
  expect_top(18, "wheel away");
  r_.h.Drain();
  list_->SetTopIndex(0);
  r_.h.Drain();
  // The thumb sits at the top of the track now: grab it and drag it down.
  b.Press(r_.W(), bar_x, kRowTop + 17 + 3);
  b.MoveMouse(r_.W(), bar_x, 1000, kLeftButton);
  expect_top(85, "thumb dragged to the end");
  b.MoveMouse(r_.W(), bar_x, -1000, kLeftButton);
  expect_top(0, "and back");
  b.Release(r_.W(), bar_x, -1000);
  b.MoveMouse(r_.W(), bar_x, 1000);
  expect_top(0, "released: moves do not scroll");
  r_.h.Drain();
  EXPECT_EQ(r_.click_checks, 0);
  EXPECT_EQ(list_->ItemIndex(), -1);
}

TEST_F(CheckListBoxTest, RowDrawing) {
  r_.Fill(3);
  list_->SetChecked(1, true);
  r_.h.backend.Click(r_.W(), kRowLeft + 40, RowY(2));  // selects row 2; the form is active
  r_.h.Drain();
  const Bitmap& f = r_.Frame();
  auto at = [&](int x, int row, int y) { return f.At(kRowLeft + x, kRowTop + 13 * row + y); };
  // Frame: 2 sunken pixels.
  EXPECT_EQ(f.At(kLeft, kTop + 50), kColorShadow);
  EXPECT_EQ(f.At(kLeft + 1, kTop + 50), kColorDarkShadow);
  // Check column: silver at 0, box from 1 (13 x 13, sunken, white inside).
  EXPECT_EQ(at(0, 0, 5), kColorSilver);
  EXPECT_EQ(at(1, 0, 5), kColorShadow);
  EXPECT_EQ(at(2, 0, 5), kColorDarkShadow);
  EXPECT_EQ(at(3, 0, 3), kColorWindow);
  EXPECT_EQ(at(13, 0, 0), kColorWindow);  // the box's right edge
  EXPECT_EQ(at(14, 0, 5), kColorSilver);
  // The tick only in the checked row.
  EXPECT_EQ(at(1 + 6, 1, 7), kColorWindowText);
  EXPECT_EQ(at(1 + 6, 0, 7), kColorWindow);
  // The text part from 15: silver, or the highlight when selected; text from 17.
  EXPECT_EQ(at(15, 0, 5), kColorSilver);
  EXPECT_EQ(at(16, 0, 5), kColorSilver);
  EXPECT_EQ(at(17, 0, 5), kColorWindowText);  // the fixed font's first glyph
  EXPECT_EQ(at(16, 2, 5), kColorHighlight);
  EXPECT_EQ(at(17, 2, 5), kColorHighlightText);
  // The dotted focus rectangle around the selected row's text part.
  EXPECT_EQ(at(15, 2, 0), kColorHighlight ^ 0xFFFFFF);
  EXPECT_EQ(at(16, 2, 0), kColorHighlight);
  // Without the focus there is none.
  r_.h.backend.FocusOut(r_.W());
  r_.h.Drain();
  EXPECT_EQ(at(15, 2, 0), kColorHighlight);
}

TEST_F(CheckListBoxTest, CheckedRepaintsOnlyOnChange) {
  r_.Fill(3);
  r_.h.Drain();
  const int presents = r_.h.PresentsOf(r_.form);
  list_->SetChecked(2, false);
  r_.h.Drain();
  EXPECT_EQ(r_.h.PresentsOf(r_.form), presents);
  list_->SetChecked(2, true);
  r_.h.Drain();
  EXPECT_EQ(r_.h.PresentsOf(r_.form), presents + 1);
  const Rect dirty = r_.h.backend.Window(r_.W()).last_dirty;
  EXPECT_EQ(dirty.top, kRowTop + 26);
  EXPECT_EQ(dirty.height, 13);
  EXPECT_EQ(r_.Frame().At(kRowLeft + 7, kRowTop + 26 + 7), kColorWindowText);
  EXPECT_EQ(r_.click_checks, 0);  // only the user's toggles raise it
}

TEST_F(CheckListBoxTest, LongTextIsCutAtTheRightEdge) {
  list_->Items.Add(std::string(200, 'w'));
  r_.h.Drain();
  EXPECT_EQ(r_.Frame().At(kRowLeft + 171, kRowTop + 5), kColorWindowText);  // a glyph cut
  EXPECT_EQ(r_.Frame().At(kRowLeft + 173, kRowTop + 5), kColorLight);       // the frame
  EXPECT_FALSE(list_->ScrollBarVisible());
}

}  // namespace
}  // namespace toolkit

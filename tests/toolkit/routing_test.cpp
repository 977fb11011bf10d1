// SPDX-License-Identifier: MIT
// Pointer routing: hit test, capture, click and double-click.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/toolkit/toolkit_test_util.h"
#include "toolkit/check_list_box.h"
#include "toolkit/image.h"
#include "toolkit/label.h"

namespace toolkit {
namespace {

// A 200 x 100 form: a background picture over it all, a picture `top` at
// 50,20 (40 x 30) above it, and a label at 120,10 above both. Every event is
// written to `log` as "name.event(x,y)".
class RoutingTest : public ::testing::Test {
 protected:
  // Creation order matters here: the pictures stack in the order they are added, so `bg` must come
  // before `top` for `top` to win at points they share. The label is given no size, so it can only
  // be hit because its caption gives it one.
  void SetUp() override {
    h_.app.CreateForm(form_);
    background_ = Add<TImage>("bg", {0, 0, 200, 100});
    top_ = Add<TImage>("top", {50, 20, 40, 30});
    label_ = Add<TLabel>("label", {120, 10, 0, 0});
    label_->SetCaption("Hi");
    form_->Show();
  }

  // Gives the new control handlers that write to the shared log. They capture `name` by copy,
  // because the argument may be a temporary that is gone by the time an event arrives.
  template <class C>
  C* Add(const std::string& name, Rect r) {
    C* c = form_->Add<C>();
    c->SetBounds(r.left, r.top, r.width, r.height);
    c->OnClick = [this, name](TObject*) { log_.push_back(name + ".click"); };
    c->OnDblClick = [this, name](TObject*) { log_.push_back(name + ".dblclick"); };
    // The coordinates are relative to the control's own corner: window point 60,30 reaches `top`,
    // at 50,20, as 10,10, but reaches `bg`, at 0,0, unchanged.
    c->OnMouseMove = [this, name](TObject*, uint32_t, int x, int y) {
      log_.push_back(name + ".move(" + std::to_string(x) + "," + std::to_string(y) + ")");
    };
    return c;
  }

  WindowHandle W() const { return form_->Handle(); }

  HeadlessApp h_;
  PlainForm* form_ = nullptr;
  TImage* background_ = nullptr;
  TImage* top_ = nullptr;
  TLabel* label_ = nullptr;
  std::vector<std::string> log_;
};

// The script only queues input on the backend. Nothing reaches a control until the test drains the
// queue, so `expected` is the whole log of the case, in order.
struct GestureCase {
  const char* name;
  std::function<void(HeadlessBackend&, WindowHandle)> script;
  std::vector<std::string> expected;
};

TEST_F(RoutingTest, PressAndReleaseTable) {
  const MouseButton kL = MouseButton::kLeft, kR = MouseButton::kRight, kM = MouseButton::kMiddle;
  const std::vector<GestureCase> cases = {
      {"click on the top picture",
       [](HeadlessBackend& b, WindowHandle w) {
         b.Press(w, 60, 30);
         b.Release(w, 61, 31);
       },
       {"top.click"}},
      {"click on the background",
       [](HeadlessBackend& b, WindowHandle w) {
         b.Press(w, 5, 5);
         b.Release(w, 5, 5);
       },
       {"bg.click"}},
      {"see-through or uncovered parts still belong to the control: release at its last pixel",
       [](HeadlessBackend& b, WindowHandle w) {
         // `top` spans x 50 to 89 and y 20 to 49, so this is the last point inside it; one pixel
         // further right or down belongs to the background.
         b.Press(w, 89, 49);
         b.Release(w, 89, 49);
       },
       {"top.click"}},
      {"press on top, drag out, release outside its rectangle",
       [](HeadlessBackend& b, WindowHandle w) {
         b.Press(w, 60, 30);
         // The left press captured `top`, so it gets this move although the pointer is over `bg`.
         // The position stays relative to `top` and turns negative: 10-50 = -40 and 10-20 = -10.
         b.MoveMouse(w, 10, 10, kLeftButton);
         b.Release(w, 10, 10);
       },
       {"top.move(-40,-10)"}},
      {"press on top, leave the window, release outside it",
       [](HeadlessBackend& b, WindowHandle w) {
         b.Press(w, 60, 30);
         b.MoveMouse(w, -5, -7, kLeftButton);
         b.Release(w, -5, -7);
       },
       {"top.move(-55,-27)"}},
      {"press on top, drag out and back, release inside",
       [](HeadlessBackend& b, WindowHandle w) {
         b.Press(w, 60, 30);
         b.MoveMouse(w, 300, 300, kLeftButton);
         // What counts is where the release falls, not where the drag went: 55,25 is inside `top`
         // again, so the click fires after all.
         b.Release(w, 55, 25);
       },
       {"top.move(250,280)", "top.click"}},
      {"press on the background, drag over top, release there: the background clicks",
       [](HeadlessBackend& b, WindowHandle w) {
         b.Press(w, 10, 10);
         b.MoveMouse(w, 60, 30, kLeftButton);
         // The release is judged by the rectangle of the control that was pressed, not by what
         // lies uppermost there. `bg` covers the whole form, so it clicks even with `top` under
         // the pointer.
         b.Release(w, 60, 30);
       },
       {"bg.move(60,30)", "bg.click"}},
      {"press on the background, release outside the window",
       [](HeadlessBackend& b, WindowHandle w) {
         b.Press(w, 10, 10);
         // The form is 200 wide, so x = 250 is outside `bg` too and the press ends without a
         // click.
         b.Release(w, 250, 10);
       },
       {}},
      {"right and middle buttons never click",
       [=](HeadlessBackend& b, WindowHandle w) {
         b.Press(w, 60, 30, kR);
         b.Release(w, 60, 30, kR);
         b.Press(w, 60, 30, kM);
         b.Release(w, 60, 30, kM);
       },
       {}},
      {"a right press does not capture",
       [=](HeadlessBackend& b, WindowHandle w) {
         b.Press(w, 60, 30, kR);
         // With no capture the move goes to whatever is under the pointer, so `bg` logs it; had
         // the right press captured, `top` would log -40,-10.
         b.MoveMouse(w, 10, 10, kRightButton);
         b.Release(w, 10, 10, kR);
       },
       {"bg.move(10,10)"}},
      {"double-click: a click, then the double-click and no second click",
       [=](HeadlessBackend& b, WindowHandle w) { b.DoubleClick(w, 60, 30, kL); },
       {"top.move(10,10)", "top.click", "top.dblclick"}},
      {"a third quick press starts a new pair: it clicks again",
       [=](HeadlessBackend& b, WindowHandle w) {
         b.DoubleClick(w, 60, 30, kL);
         // The last argument marks this as the third press in a quick row. It must count as a
         // first press again and give a click, not another double-click.
         b.Press(w, 60, 30, kL, 3);
         b.Release(w, 60, 30, kL);
       },
       {"top.move(10,10)", "top.click", "top.dblclick", "top.click"}},
      {"labels stack above earlier pictures",
       [](HeadlessBackend& b, WindowHandle w) {
         b.Press(w, 121, 11);
         b.Release(w, 121, 11);
       },
       {"label.click"}},
      {"moves without a button go to the control under the pointer",
       [](HeadlessBackend& b, WindowHandle w) {
         b.MoveMouse(w, 60, 30);
         b.MoveMouse(w, 20, 80);
       },
       {"top.move(10,10)", "bg.move(20,80)"}},
  };
  // The cases share one form, so each must leave no trace for the next: the log is cleared first,
  // and afterwards neither the toolkit nor the backend may still hold the capture.
  for (const GestureCase& c : cases) {
    log_.clear();
    c.script(h_.backend, W());
    h_.Drain();
    EXPECT_EQ(log_, c.expected) << c.name;
    EXPECT_EQ(h_.app.Pointer().Holder(), nullptr) << c.name;
    EXPECT_EQ(h_.backend.CapturedWindow(), 0u) << c.name;
  }
}

TEST_F(RoutingTest, HiddenAndDisabledControlsAreSkipped) {
  top_->SetVisible(false);
  h_.backend.Click(W(), 60, 30);
  // Drained before `top` is shown again, since queued input meets the controls as they are when it
  // is handled. Without this, both clicks would test the disabled state and none the hidden one.
  h_.Drain();
  top_->SetVisible(true);
  top_->SetEnabled(false);
  h_.backend.Click(W(), 60, 30);
  h_.Drain();
  EXPECT_EQ(log_,
            (std::vector<std::string>{"bg.move(60,30)", "bg.click", "bg.move(60,30)", "bg.click"}));
}

// The three samples are queued between the input events, so each sees the capture at that point:
// after the left press, after a right click made while left is held, and after the left release.
// The right release must not end the capture.
TEST_F(RoutingTest, CaptureHeldUntilLeftRelease) {
  std::vector<WindowHandle> captured;
  h_.backend.Press(W(), 60, 30);
  h_.backend.Then([&] { captured.push_back(h_.backend.CapturedWindow()); });
  h_.backend.Press(W(), 60, 30, MouseButton::kRight);
  h_.backend.Release(W(), 60, 30, MouseButton::kRight);
  h_.backend.Then([&] { captured.push_back(h_.backend.CapturedWindow()); });
  h_.backend.Release(W(), 60, 30);
  h_.backend.Then([&] { captured.push_back(h_.backend.CapturedWindow()); });
  h_.Drain();
  EXPECT_EQ(captured, (std::vector<WindowHandle>{W(), W(), 0}));
  EXPECT_EQ(log_, (std::vector<std::string>{"top.click"}));
}

TEST_F(RoutingTest, ClickFiresAfterCaptureEnds) {
  // A value that is neither 0 nor expected, so the test also fails if the click handler does not
  // run at all.
  WindowHandle during_click = 1234;
  top_->OnClick = [&](TObject*) { during_click = h_.backend.CapturedWindow(); };
  h_.backend.Click(W(), 60, 30);
  h_.Drain();
  EXPECT_EQ(during_click, 0u);
}

TEST_F(RoutingTest, WindowedControlsLieAboveLaterPictures) {
  auto* list = form_->Add<TCheckListBox>();
  list->SetBounds(100, 40, 60, 50);
  list->Items.Add("a");
  Add<TImage>("cover", {100, 40, 60, 50});  // created later, still beneath the list
  // This is 5,5 within both the list and the picture. The list has no logging handlers, so an
  // empty log shows that `cover` got neither the move nor the click.
  h_.backend.Click(W(), 105, 45);
  h_.Drain();
  EXPECT_TRUE(list->Checked(0));
  EXPECT_EQ(log_, std::vector<std::string>{});
}

// The backend gives a disabled window its input, as SDL does; the form drops
// it: no click, move, tick, key or wheel reaches a control.
TEST_F(RoutingTest, DisabledFormTakesNoInput) {
  TCheckListBox* list = form_->Add<TCheckListBox>();
  list->SetBounds(0, 60, 100, 40);
  for (const char* name : {"a", "b", "c", "d"}) list->Items.Add(name);
  // Row 1 is selected so that each input would leave its own mark: the click would tick row 0,
  // Space row 1, Down would move the selection and the wheel the top row.
  list->SetItemIndex(1);
  form_->SetEnabled(false);
  h_.backend.Click(W(), 60, 30);
  h_.backend.Click(W(), 5, 65);  // the first row's check box
  h_.backend.PressKey(W(), Key::kSpace);
  h_.backend.PressKey(W(), Key::kDown);
  h_.backend.Wheel(W(), 20, 70, -1);
  h_.Drain();
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(list->Checked(0));
  EXPECT_FALSE(list->Checked(1));
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(list->TopIndex(), 0);
  EXPECT_FALSE(h_.backend.Window(W()).enabled);
}

}  // namespace
}  // namespace toolkit

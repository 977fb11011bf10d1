// SPDX-License-Identifier: MIT
// The accessible tree over real forms on the headless backend: what a screen
// reader reads (roles, names, states), what its actions do, and the events
// it hears as the user moves, ticks, and windows come and go.
#include "toolkit/accessibility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exception.h"
#include "tests/toolkit/toolkit_test_util.h"
#include "toolkit/check_list_box.h"
#include "toolkit/error_box.h"
#include "toolkit/image.h"
#include "toolkit/label.h"

namespace toolkit {
namespace {

using Type = AccessibleEvent::Type;

// Real forms run on the headless backend while the tests read their accessible tree, run its
// actions and record its events. The fixture creates a ListForm but leaves it hidden, so each test
// chooses when to show it and whether a Recorder is attached before that. Input and actions are
// posted to the backend and take effect as the queue is drained, so checks follow a Drain. A node
// is named by window handle, part and item, with -1 for a level that is not used.
struct Recorder : AccessibleListener {
  void Notify(const AccessibleEvent& event) override { events.push_back(event); }
  // Looks for at least one match among the events kept; order and repeats do not matter. Tests
  // therefore clear the events before a step, so that an older one cannot satisfy the check.
  bool Heard(Type type, const AccessibleRef& node) const {
    for (const auto& e : events)
      if (e.type == type && e.node == node) return true;
    return false;
  }
  bool HeardState(const AccessibleRef& node, AccessibleState state, bool value) const {
    for (const auto& e : events)
      if (e.type == Type::kStateChanged && e.node == node && e.state == state && e.value == value)
        return true;
    return false;
  }
  std::vector<AccessibleEvent> events;
};

// A label, a check list of three entries, and a picture with a button
// painted into it whose click the test counts.
class ListForm : public PlainForm {
 public:
  explicit ListForm(TApplication& application) : PlainForm(application) {
    SetCaption("Window caption");
    picture = Add<TImage>();
    picture->SetBounds(0, 0, 200, 100);
    // The painted button has no control of its own, so a press on it shows up as a click on the
    // picture beneath.
    picture->OnClick = [this](TObject*) { ++clicks; };
    label = Add<TLabel>();
    label->SetBounds(100, 5, 0, 0);
    // The single ampersand marks the shortcut letter and is dropped from the accessible name,
    // while the doubled one reads as one: "Ticks & crosses".
    label->SetCaption("&Ticks && crosses");
    list = Add<TCheckListBox>();
    list->SetBounds(4, 4, 90, 60);
    for (const char* name : {"a.kel", "b.kel", "c.kel"}) list->Items.Add(name);
    // One entry starts ticked, so the tests can see both states and a toggle in both directions.
    list->SetChecked(1, true);
    AddPaintedPart({PaintedPart::Kind::kText, "Painted words", {100, 30, 80, 10}});
    AddPaintedPart({PaintedPart::Kind::kButton, "Go", {150, 60, 20, 20}});
  }
  TImage* picture;
  TLabel* label;
  TCheckListBox* list;
  int clicks = 0;
};

class AccessibilityTest : public ::testing::Test {
 protected:
  AccessibilityTest() {
    // This form is created first and so becomes the main window, whose accessible name is the
    // application's title rather than its caption.
    h_.app.CreateForm(form_);
    h_.app.SetTitle("The title");
  }
  AccessibleTree& Tree() { return h_.app.Accessible(); }
  AccessibleRef FormRef() const { return {form_->Handle(), -1, -1}; }
  // Parts by their place among the form's controls: the picture 0, the
  // label 1, the list 2; the painted parts after them.
  AccessibleRef Part(int part, int item = -1) const { return {form_->Handle(), part, item}; }
  // ActionEvent only fills in the event; nothing happens until it is posted and drained. The
  // assertion ends just this helper when no event is given, and the calling test goes on to its
  // own checks.
  void Act(const AccessibleRef& node, int action = 0) {
    BackendEvent event;
    ASSERT_TRUE(Tree().ActionEvent(node, action, &event));
    h_.backend.Post(event);
    h_.Drain();
  }

  HeadlessApp h_;
  ListForm* form_ = nullptr;
};

TEST_F(AccessibilityTest, TheTreeOfAShownForm) {
  EXPECT_EQ(Tree().ChildCount(AccessibleTree::kRoot), 0);  // nothing shown yet
  form_->Show();
  h_.Drain();
  AccessibleTree& tree = Tree();
  EXPECT_EQ(tree.Role(AccessibleTree::kRoot), AccessibleRole::kApplication);
  EXPECT_EQ(tree.Name(AccessibleTree::kRoot), "The title");
  ASSERT_EQ(tree.ChildCount(AccessibleTree::kRoot), 1);
  EXPECT_EQ(tree.Child(AccessibleTree::kRoot, 0), FormRef());
  EXPECT_EQ(tree.Role(FormRef()), AccessibleRole::kDialog);
  // The main window's title is the application's.
  EXPECT_EQ(tree.Name(FormRef()), "The title");
  EXPECT_NE(tree.States(FormRef()) & kAccessibleActive, 0u);

  // The picture itself is not read; the label, the list, then what is
  // painted.
  const std::vector<AccessibleRef> parts = tree.Children(FormRef());
  // The numbers start at 1 because the picture keeps its place as part 0 though it is left out of
  // the children. Part numbers and child positions therefore differ by one here.
  ASSERT_EQ(parts, (std::vector<AccessibleRef>{Part(1), Part(2), Part(3), Part(4)}));
  struct Case {
    AccessibleRef node;
    AccessibleRole role;
    std::string name;
    std::vector<std::string> actions;
  };
  const Case cases[] = {
      {Part(1), AccessibleRole::kLabel, "Ticks & crosses", {}},
      {Part(2), AccessibleRole::kList, "", {}},
      {Part(2, 0), AccessibleRole::kCheckBox, "a.kel", {"toggle"}},
      {Part(2, 1), AccessibleRole::kCheckBox, "b.kel", {"toggle"}},
      {Part(2, 2), AccessibleRole::kCheckBox, "c.kel", {"toggle"}},
      {Part(3), AccessibleRole::kLabel, "Painted words", {}},
      {Part(4), AccessibleRole::kPushButton, "Go", {"press"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(tree.Exists(c.node));
    EXPECT_EQ(tree.Role(c.node), c.role);
    EXPECT_EQ(tree.Name(c.node), c.name);
    EXPECT_EQ(tree.Actions(c.node), c.actions);
    // Both depths must lead back to the form. The label's parent is the form (part -1), so the
    // label's own parent is taken; an entry's parent is the list, so the parent of the list is
    // taken.
    EXPECT_EQ(tree.Parent(tree.Parent(c.node).part < 0 ? c.node : tree.Parent(c.node)).window,
              form_->Handle());
  }
  EXPECT_EQ(tree.ChildCount(Part(2)), 3);
  EXPECT_EQ(tree.IndexInParent(Part(2, 2)), 2);
  // Part 4 is the fourth child, at index 3, since the picture is not counted.
  EXPECT_EQ(tree.IndexInParent(Part(4)), 3);
  EXPECT_FALSE(tree.Exists(Part(0)));
  EXPECT_FALSE(tree.Exists(Part(2, 3)));

  // Ticks, and the focus on the list while nothing is selected.
  EXPECT_EQ(tree.States(Part(2, 0)) & kAccessibleChecked, 0u);
  EXPECT_NE(tree.States(Part(2, 1)) & kAccessibleChecked, 0u);
  EXPECT_NE(tree.States(Part(2)) & kAccessibleFocused, 0u);
  EXPECT_EQ(tree.Focus(), Part(2));
  // Placed on the screen where the form and the control are.
  EXPECT_EQ(tree.ScreenExtents(Part(4)), (Rect{form_->Left() + 150, form_->Top() + 60, 20, 20}));
  const int row = form_->list->ItemHeight();
  // The list starts at 4 and its frame takes 2, which gives 6 for the left and top. The width is
  // 90 less a frame of 2 on both sides, 86, and the second entry lies one row further down.
  EXPECT_EQ(tree.ScreenExtents(Part(2, 1)),
            (Rect{form_->Left() + 6, form_->Top() + 6 + row, 86, row}));
}

// Whether `text` is well-formed UTF-8 without NUL or other C0 controls, as
// D-Bus strings must be.
bool CleanUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the sequence. Continuation bytes, C0, C1 and anything
    // above F4 cannot start one and give 0.
    size_t n = b < 0x80                 ? 1
               : b >= 0xC2 && b <= 0xDF ? 2
               : b >= 0xE0 && b <= 0xEF ? 3
               : b >= 0xF0 && b <= 0xF4 ? 4
                                        : 0;
    // The length is checked here, before the continuation bytes are read, so a sequence cut off at
    // the end of the text fails without reading past it.
    if (n == 0 || i + n > text.size() || (n == 1 && b < 0x20)) return false;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three and
    // 0x07 for four.
    char32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Indexed by length, the smallest code point that needs that many bytes; a lower one is an
    // overlong form. E0 80 80 decodes to 0, below 0x800, and is refused. Surrogates and values
    // above 0x10FFFF are refused as well.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

TEST_F(AccessibilityTest, AnyBytesOfAnEntryReadAsCleanText) {
  // Names come from the game's folder and mount file: any bytes but NUL.
  const char* hostile[] = {"\xED\xA0\x80.kel",     "\xF4\x90\x80\x80", "\xC0\xAF", "a\tb\rc\x1B",
                           "\x81\x8D\x8F\x90\x9D", "\xFF\xFE",         "\xE2\x82"};
  for (const char* name : hostile) form_->list->Items.Add(name);
  form_->label->SetCaption("\x01&\xFF");
  form_->Show();
  h_.Drain();
  for (int i = 0; i < form_->list->Items.Count(); ++i) {
    const std::string read = Tree().Name(Part(2, i));
    EXPECT_TRUE(CleanUtf8(read)) << i;
    // An empty name would pass the UTF-8 check, yet leave a reader with nothing to say for the
    // entry.
    EXPECT_FALSE(read.empty()) << i;
  }
  EXPECT_TRUE(CleanUtf8(Tree().Name(Part(1))));
}

TEST_F(AccessibilityTest, WhatIsNotThereReadsAsNothing) {
  // A reader may ask after a window has gone, or with any path it likes.
  form_->Show();
  h_.Drain();
  AccessibleTree& tree = Tree();
  // In order: an unknown window, the unread picture, a part past the last, an entry past the last,
  // a negative item other than -1, an item under a button, and an item without a part.
  const AccessibleRef nothing[] = {
      {form_->Handle() + 100, -1, -1}, Part(0), Part(9), Part(2, 3), Part(2, -5), Part(4, 0),
      {form_->Handle(), -1, 0}};
  for (const AccessibleRef& node : nothing) {
    SCOPED_TRACE(testing::Message() << node.window << " " << node.part << " " << node.item);
    EXPECT_FALSE(tree.Exists(node));
    EXPECT_EQ(tree.ChildCount(node), 0);
    EXPECT_TRUE(tree.Children(node).empty());
    EXPECT_EQ(tree.States(node), 0u);
    EXPECT_EQ(tree.ScreenExtents(node), Rect{});
    EXPECT_TRUE(tree.Actions(node).empty());
    BackendEvent event;
    EXPECT_FALSE(tree.ActionEvent(node, 0, &event));
  }
  // Hiding is enough to take the form out of the tree, even though the form object still exists
  // and its handle is still asked for.
  form_->Hide();
  EXPECT_TRUE(tree.Children(FormRef()).empty());
  EXPECT_EQ(tree.Name(FormRef()), "");
}

TEST_F(AccessibilityTest, TheSelectedEntryIsFocusedAndSelected) {
  form_->Show();
  // With nothing selected, the first Down lands on entry 0. The focus then belongs to the entry
  // and no longer to the list as a whole.
  h_.backend.PressKey(form_->Handle(), Key::kDown);
  h_.Drain();
  const uint32_t states = Tree().States(Part(2, 0));
  EXPECT_NE(states & kAccessibleSelected, 0u);
  EXPECT_NE(states & kAccessibleFocused, 0u);
  EXPECT_EQ(Tree().States(Part(2, 1)) & (kAccessibleSelected | kAccessibleFocused), 0u);
  EXPECT_EQ(Tree().Focus(), Part(2, 0));
}

TEST_F(AccessibilityTest, AToggleIsSpaceOnTheEntry) {
  form_->Show();
  Act(Part(2, 2));
  EXPECT_TRUE(form_->list->Checked(2));
  EXPECT_EQ(form_->list->ItemIndex(), 2);  // selected, as Space needs
  // This entry was ticked by the form's constructor, so the same action clears it, where it set
  // the one before.
  Act(Part(2, 1));
  EXPECT_FALSE(form_->list->Checked(1));
  // The only action has index 0. The null event shows that a bad index must be turned down before
  // anything is written through the pointer.
  EXPECT_FALSE(Tree().ActionEvent(Part(2, 1), 1, nullptr));  // one action only
  EXPECT_EQ(form_->clicks, 0);
}

TEST_F(AccessibilityTest, APressIsAClickAtTheButtonsCentre) {
  form_->Show();
  // The button covers 150 to 170 across and 60 to 80 down, so its centre is (160, 70), inside the
  // picture's 200 by 100.
  Act(Part(4));
  EXPECT_EQ(form_->clicks, 1);
  // A text painted in the same picture has no action to run.
  BackendEvent event;
  EXPECT_FALSE(Tree().ActionEvent(Part(3), 0, &event));
}

TEST_F(AccessibilityTest, ADisabledWindowDropsActions) {
  form_->Show();
  form_->SetEnabled(false);
  // Act still asserts that an event is given for the disabled window; the event has no effect once
  // it is delivered.
  Act(Part(4));
  Act(Part(2, 0));
  EXPECT_EQ(form_->clicks, 0);
  EXPECT_FALSE(form_->list->Checked(0));
  EXPECT_EQ(Tree().States(FormRef()) & kAccessibleEnabled, 0u);
}

TEST_F(AccessibilityTest, NoListenerNoEvents) {
  // Nothing is taken or told while no bridge listens.
  form_->Show();
  h_.Drain();
  EXPECT_FALSE(Tree().Listening());
}

TEST_F(AccessibilityTest, EventsAsTheUserMovesAndTicks) {
  Recorder recorder;
  // Attached before Show, so that the events of the window appearing and taking the focus are
  // heard too.
  Tree().SetListener(&recorder);
  form_->Show();
  h_.Drain();
  EXPECT_TRUE(recorder.Heard(Type::kWindowShown, FormRef()));
  EXPECT_TRUE(recorder.Heard(Type::kActivated, FormRef()));
  EXPECT_TRUE(recorder.Heard(Type::kChildrenChanged, AccessibleTree::kRoot));
  EXPECT_TRUE(recorder.Heard(Type::kFocused, Part(2)));

  recorder.events.clear();
  h_.backend.PressKey(form_->Handle(), Key::kDown);
  h_.Drain();
  EXPECT_TRUE(recorder.Heard(Type::kFocused, Part(2, 0)));
  // Until now the list itself held the focus, so it is the list that reports losing it; on the
  // next Down it is the entry left behind.
  EXPECT_TRUE(recorder.HeardState(Part(2), kAccessibleFocused, false));
  recorder.events.clear();
  h_.backend.PressKey(form_->Handle(), Key::kDown);
  h_.Drain();
  EXPECT_TRUE(recorder.Heard(Type::kFocused, Part(2, 1)));
  EXPECT_TRUE(recorder.HeardState(Part(2, 0), kAccessibleFocused, false));
  EXPECT_TRUE(recorder.HeardState(Part(2, 1), kAccessibleFocused, true));

  recorder.events.clear();
  h_.backend.PressKey(form_->Handle(), Key::kSpace);
  h_.Drain();
  // Space changes nothing but the tick, so exactly one event may come; a repeated focus event
  // would fail here. The entry started ticked, hence the false.
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_TRUE(recorder.HeardState(Part(2, 1), kAccessibleChecked, false));

  // A click in the check column of the first row ticks it.
  recorder.events.clear();
  // List position 4, frame 2 and a few pixels more give the point (11, 9), within the check column
  // of the first row.
  h_.backend.Click(form_->Handle(), 4 + 2 + 5, 4 + 2 + 3);
  h_.Drain();
  EXPECT_TRUE(recorder.HeardState(Part(2, 0), kAccessibleChecked, true));
  EXPECT_TRUE(recorder.Heard(Type::kFocused, Part(2, 0)));

  // The label's new text, and an entry added.
  recorder.events.clear();
  form_->label->SetCaption("3");
  form_->list->Items.Add("d.kel");
  h_.Drain();
  EXPECT_TRUE(recorder.Heard(Type::kNameChanged, Part(1)));
  EXPECT_TRUE(recorder.Heard(Type::kChildrenChanged, Part(2)));
  // The recorder is a local that goes away before the fixture's application, so it must be
  // detached first.
  Tree().SetListener(nullptr);
}

TEST_F(AccessibilityTest, AWindowShownAndGone) {
  PlainForm* other = nullptr;
  h_.app.CreateForm(other);
  other->SetCaption("Other");
  form_->Show();
  h_.Drain();
  Recorder recorder;
  // Attached only after the first form is up, so that what is recorded comes from the second
  // window alone.
  Tree().SetListener(&recorder);
  other->Show();
  h_.Drain();
  const AccessibleRef other_ref{other->Handle(), -1, -1};
  EXPECT_TRUE(recorder.Heard(Type::kWindowShown, other_ref));
  EXPECT_TRUE(recorder.Heard(Type::kDeactivated, FormRef()));
  EXPECT_TRUE(recorder.Heard(Type::kActivated, other_ref));
  // Not being the main window, this one is read by its own caption.
  EXPECT_EQ(Tree().Name(other_ref), "Other");
  EXPECT_EQ(Tree().ChildCount(AccessibleTree::kRoot), 2);
  recorder.events.clear();
  other->Hide();
  h_.Drain();
  EXPECT_TRUE(recorder.Heard(Type::kWindowGone, other_ref));
  EXPECT_TRUE(recorder.Heard(Type::kChildrenChanged, AccessibleTree::kRoot));
  EXPECT_FALSE(Tree().Exists(other_ref));
  Tree().SetListener(nullptr);
}

TEST_F(AccessibilityTest, TheErrorBoxIsAnAlertWithItsTextAndOk) {
  form_->Show();
  h_.Drain();
  Recorder recorder;
  Tree().SetListener(&recorder);
  bool seen = false;
  // Guard does not return until the box is closed, so the checks on the open box are queued
  // beforehand and run while it is up.
  h_.backend.Then([&] {
    TErrorBox* box = h_.app.ErrorBox();
    ASSERT_NE(box, nullptr);
    const AccessibleRef ref{box->Handle(), -1, -1};
    EXPECT_TRUE(recorder.Heard(Type::kWindowShown, ref));
    EXPECT_EQ(Tree().Role(ref), AccessibleRole::kAlert);
    EXPECT_EQ(Tree().Name(ref), "The title");
    EXPECT_NE(Tree().States(FormRef()) & kAccessibleEnabled, kAccessibleEnabled);
    std::vector<std::string> names;
    for (const AccessibleRef& child : Tree().Children(ref)) names.push_back(Tree().Name(child));
    // The exception's message has no full stop; the box adds one. The text comes before the
    // button, so the last child is OK.
    EXPECT_EQ(names, (std::vector<std::string>{"File not found.", "OK"}));
    const AccessibleRef ok = Tree().Children(ref).back();
    EXPECT_EQ(Tree().Role(ok), AccessibleRole::kPushButton);
    BackendEvent press;
    ASSERT_TRUE(Tree().ActionEvent(ok, 0, &press));
    // This press closes the box and lets the Guard call below return.
    h_.backend.Post(press);
    seen = true;
  });
  h_.app.Guard([] { throw platform::Exception("File not found"); });
  // Fails if the queued checks never ran or stopped early at an assertion, which by itself only
  // leaves the lambda.
  EXPECT_TRUE(seen);
  EXPECT_EQ(h_.app.ErrorBox(), nullptr);  // its OK pressed
  EXPECT_NE(Tree().States(FormRef()) & kAccessibleEnabled, 0u);
  Tree().SetListener(nullptr);
}

}  // namespace
}  // namespace toolkit

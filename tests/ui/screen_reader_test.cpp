// SPDX-License-Identifier: MIT
// The two real windows as a screen reader reads them (the toolkit's
// accessible tree), in whole runs: what each window says, and that the
// actions of its buttons and entries do what a click or Space does: the
// About window shown and closed, ticks, and the save with its bytes.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/ui/ui_run.h"
#include "toolkit/accessibility.h"
#include "ui/Kel.h"
#include "ui/kel2.h"

namespace ui_test {
namespace {

using toolkit::AccessibleRef;
using toolkit::AccessibleRole;
using toolkit::AccessibleTree;

struct Read {
  AccessibleRole role;
  std::string name;
  friend bool operator==(const Read&, const Read&) = default;
};

std::vector<Read> ReadChildren(AccessibleTree& tree, const AccessibleRef& node) {
  std::vector<Read> read;
  for (const AccessibleRef& child : tree.Children(node))
    read.push_back({tree.Role(child), tree.Name(child)});
  return read;
}

AccessibleRef Named(AccessibleTree& tree, const AccessibleRef& parent, const std::string& name) {
  for (const AccessibleRef& child : tree.Children(parent))
    if (tree.Name(child) == name) return child;
  ADD_FAILURE() << "no child named " << name;
  return AccessibleTree::kRoot;
}

void Act(UiRun& run, const AccessibleRef& node) {
  toolkit::BackendEvent event;
  ASSERT_TRUE(run.Application().Accessible().ActionEvent(node, 0, &event));
  run.Backend().Post(event);
}

TEST(ScreenReaderRunTest, BothWindowsReadAndTheirButtonsPressed) {
  UiRun run;
  run.WriteFile("kel.ini", "2\r\na.kel\r\nb.kel\r\n");
  run.WriteFile("c.kel");
  AccessibleRef main_window, list;
  run.Then([&] {
    AccessibleTree& tree = run.Application().Accessible();
    main_window = {ui::Form1->Handle(), -1, -1};
    EXPECT_EQ(tree.Children(AccessibleTree::kRoot), std::vector<AccessibleRef>{main_window});
    EXPECT_EQ(tree.Name(main_window), "Kel Ini Manager");
    EXPECT_EQ(ReadChildren(tree, main_window),
              (std::vector<Read>{{AccessibleRole::kLabel, "KEL Files..."},
                                 {AccessibleRole::kLabel, "3"},
                                 {AccessibleRole::kLabel, "Check the ones you want mounted."},
                                 {AccessibleRole::kList, ""},
                                 {AccessibleRole::kPushButton, "OK"},
                                 {AccessibleRole::kPushButton, "About"}}));
    list = tree.Children(main_window)[3];
    EXPECT_EQ(ReadChildren(tree, list), (std::vector<Read>{{AccessibleRole::kCheckBox, "a.kel"},
                                                           {AccessibleRole::kCheckBox, "b.kel"},
                                                           {AccessibleRole::kCheckBox, "c.kel"}}));
    Act(run, Named(tree, main_window, "About"));
  });
  run.Then([&] {
    AccessibleTree& tree = run.Application().Accessible();
    ASSERT_TRUE(run.Shown(Window::kAbout));
    const AccessibleRef about{ui::Form2->Handle(), -1, -1};
    EXPECT_EQ(tree.ChildCount(AccessibleTree::kRoot), 2);
    EXPECT_EQ(tree.Name(about), "Form2");
    EXPECT_EQ(ReadChildren(tree, about),
              (std::vector<Read>{{AccessibleRole::kLabel, "Kel Ini Manager for ZRK3"},
                                 {AccessibleRole::kLabel, "Made for ZRK3 players"},
                                 {AccessibleRole::kPushButton, "Close"}}));
    // The main window takes no input meanwhile: its OK does nothing.
    Act(run, Named(tree, main_window, "OK"));
    Act(run, Named(tree, about, "Close"));
  });
  run.Then([&] {
    EXPECT_FALSE(run.Shown(Window::kAbout));
    EXPECT_EQ(run.MountFile(), "2\r\na.kel\r\nb.kel\r\n") << "saved under the About window";
    // a.kel unticked, c.kel ticked, by their toggles; then OK.
    Act(run, {list.window, list.part, 0});
    Act(run, {list.window, list.part, 2});
    Act(run, Named(run.Application().Accessible(), main_window, "OK"));
  });
  EXPECT_TRUE(run.Run()) << "OK's press ends the program";
  EXPECT_EQ(run.MountFile(), "2\r\nb.kel\r\nc.kel\r\n");
  EXPECT_TRUE(run.ErrorBoxes().empty());
}

}  // namespace
}  // namespace ui_test

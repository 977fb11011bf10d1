// SPDX-License-Identifier: MIT
// The Win32 backend's translation of Windows' input: every key the players'
// keys table names, and the wheel's notches from whole and small deltas both
// ways (a precision touchpad's).
#include "toolkit/backends/win32/win32_input.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace toolkit {
namespace {

TEST(Win32InputTest, KeysTheListAndTheErrorBoxTake) {
  const struct {
    const char* name;
    uintptr_t vk;
    Key key;
  } cases[] = {
      {"Space", VK_SPACE, Key::kSpace},
      {"Up", VK_UP, Key::kUp},
      {"Down", VK_DOWN, Key::kDown},
      {"Left", VK_LEFT, Key::kLeft},
      {"Right", VK_RIGHT, Key::kRight},
      {"Page Up", VK_PRIOR, Key::kPageUp},
      {"Page Down", VK_NEXT, Key::kPageDown},
      {"Home", VK_HOME, Key::kHome},
      {"End", VK_END, Key::kEnd},
      // The keypad's Enter is VK_RETURN too, told apart only by the
      // message's extended-key bit.
      {"Return and keypad Enter", VK_RETURN, Key::kReturn},
      {"Escape", VK_ESCAPE, Key::kEscape},
      {"Tab", VK_TAB, Key::kTab},
      // Keys the toolkit does not name.
      {"A", 'A', Key::kOther},
      {"keypad 8", VK_NUMPAD8, Key::kOther},
      {"keypad 9", VK_NUMPAD9, Key::kOther},
      {"Insert", VK_INSERT, Key::kOther},
      {"Delete", VK_DELETE, Key::kOther},
      {"Backspace", VK_BACK, Key::kOther},
      {"F1", VK_F1, Key::kOther},
      {"Shift", VK_SHIFT, Key::kOther},
      {"none", 0, Key::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyOfVirtualKey(c.vk), c.key) << c.name;
}

TEST(Win32InputTest, ButtonsOfTheKeyState) {
  const struct {
    uintptr_t keys;
    uint32_t shift;
  } cases[] = {
      {0, 0},
      {MK_LBUTTON, kLeftButton},
      {MK_RBUTTON, kRightButton},
      {MK_MBUTTON, kMiddleButton},
      {MK_LBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL, kLeftButton | kMiddleButton},
      {MK_XBUTTON1 | MK_XBUTTON2, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ButtonsOfKeyState(c.keys), c.shift) << c.keys;
}

// Deltas in order, and the notches each gives.
TEST(Win32InputTest, WheelDeltasAddUpToWholeNotches) {
  const struct {
    const char* name;
    std::vector<int> deltas;
    std::vector<int> notches;
  } cases[] = {
      {"a wheel's notch away from the user", {120}, {1}},
      {"a wheel's notch towards the user", {-120}, {-1}},
      {"three notches at once", {360}, {3}},
      {"a touchpad's small deltas away", {30, 30, 30, 30, 30}, {0, 0, 0, 1, 0}},
      {"a touchpad's small deltas towards", {-40, -40, -40, -40}, {0, 0, -1, 0}},
      {"uneven deltas keep what is over", {100, 50, 90, 80}, {0, 1, 1, 0}},
      {"one delta over a notch", {150, 90}, {1, 1}},
      {"one delta over a notch towards", {-150, -90}, {-1, -1}},
      {"a turn back drops what was over", {100, -30, -90}, {0, 0, -1}},
      {"a turn back after a whole notch", {120, 60, -60, -60}, {1, 0, 0, -1}},
      {"no turn", {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    WheelNotches wheel;
    std::vector<int> notches;
    for (int delta : c.deltas) notches.push_back(wheel.Add(delta));
    EXPECT_EQ(notches, c.notches) << c.name;
  }
}

}  // namespace
}  // namespace toolkit

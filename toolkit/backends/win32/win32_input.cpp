// SPDX-License-Identifier: MIT
#include "toolkit/backends/win32/win32_input.h"

#include <windows.h>

namespace toolkit {
namespace {

constexpr KeyCode kKeys[] = {
    {VK_SPACE, Key::kSpace},   {VK_RETURN, Key::kReturn}, {VK_ESCAPE, Key::kEscape},
    {VK_TAB, Key::kTab},       {VK_UP, Key::kUp},         {VK_DOWN, Key::kDown},
    {VK_LEFT, Key::kLeft},     {VK_RIGHT, Key::kRight},   {VK_PRIOR, Key::kPageUp},
    {VK_NEXT, Key::kPageDown}, {VK_HOME, Key::kHome},     {VK_END, Key::kEnd},
};

}  // namespace

Key KeyOfVirtualKey(uintptr_t vk) { return KeyOf(int64_t(vk), kKeys); }

uint32_t ButtonsOfKeyState(uintptr_t keys) {
  constexpr ShiftFlag kButtons[] = {
      {MK_LBUTTON, kLeftButton}, {MK_RBUTTON, kRightButton}, {MK_MBUTTON, kMiddleButton}};
  return ShiftOf(uint32_t(keys), kButtons);
}

int WheelNotches::Add(int delta) {
  if ((delta > 0 && rest_ < 0) || (delta < 0 && rest_ > 0)) rest_ = 0;
  const int sum = rest_ + delta;
  rest_ = sum % WHEEL_DELTA;
  return sum / WHEEL_DELTA;
}

}  // namespace toolkit

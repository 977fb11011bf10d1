// SPDX-License-Identifier: MIT
#include "toolkit/backends/win32/win32_input.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

namespace toolkit {
namespace {

constexpr struct {
  uintptr_t vk;
  Key key;
} kKeys[] = {
    {VK_SPACE, Key::kSpace},   {VK_RETURN, Key::kReturn}, {VK_ESCAPE, Key::kEscape},
    {VK_TAB, Key::kTab},       {VK_UP, Key::kUp},         {VK_DOWN, Key::kDown},
    {VK_LEFT, Key::kLeft},     {VK_RIGHT, Key::kRight},   {VK_PRIOR, Key::kPageUp},
    {VK_NEXT, Key::kPageDown}, {VK_HOME, Key::kHome},     {VK_END, Key::kEnd},
};

}  // namespace

Key KeyOfVirtualKey(uintptr_t vk) {
  const auto* found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                   [vk](const auto& entry) { return entry.vk == vk; });
  return found == std::end(kKeys) ? Key::kOther : found->key;
}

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

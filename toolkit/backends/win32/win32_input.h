// SPDX-License-Identifier: MIT
// Windows' input as the toolkit's, as data: which virtual key is which, and
// the wheel's notches from its deltas. Pure, so that a test can try every
// case without a window.
#ifndef KELINI_TOOLKIT_BACKENDS_WIN32_WIN32_INPUT_H_
#define KELINI_TOOLKIT_BACKENDS_WIN32_WIN32_INPUT_H_

#include <cstdint>

#include "toolkit/backend.h"

namespace toolkit {

// The toolkit's key for a virtual key of WM_KEYDOWN (the keypad's Enter is
// VK_RETURN too); every key the toolkit does not name is Key::kOther.
Key KeyOfVirtualKey(uintptr_t vk);

// The left, right and middle buttons of a mouse message's key state (MK_*),
// as ShiftState bits.
uint32_t ButtonsOfKeyState(uintptr_t keys);

// Turns WM_MOUSEWHEEL's deltas into whole notches (WHEEL_DELTA, 120, a
// notch; positive away from the user). What a delta leaves over is kept for
// the next, as Windows programs do, so that the small deltas of a precision
// touchpad scroll once they add up to a notch. A turn the other way starts
// afresh: what was left over the first way is dropped.
class WheelNotches {
 public:
  // The whole notches that `delta` completes, 0 while they add up to less.
  int Add(int delta);

 private:
  int rest_ = 0;  // of the last deltas, less than a notch, with their sign
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_BACKENDS_WIN32_WIN32_INPUT_H_

// SPDX-License-Identifier: MIT
#include "toolkit/pointer_capture.h"

#include "toolkit/control.h"
#include "toolkit/form.h"

namespace toolkit {

void PointerCapture::Take(TControl* control, bool click_armed) {
  holder_ = control;
  click_armed_ = click_armed;
  backend_.CapturePointer(control->Form().Handle());
}

bool PointerCapture::Release() {
  // Read before the reset below, which disarms the click for the next release.
  const bool click = click_armed_;
  holder_ = nullptr;
  click_armed_ = false;
  backend_.ReleasePointer();
  return click;
}

void PointerCapture::Cancel() {
  if (holder_ == nullptr) return;
  TControl* control = holder_;
  // Releasing first means CancelMode runs with no holder, so a Cancel made from inside it returns
  // at once. The click result is dropped.
  Release();
  control->CancelMode();
}

void PointerCapture::CancelIn(const TForm& form) {
  if (holder_ != nullptr && &holder_->Form() == &form) Cancel();
}

}  // namespace toolkit

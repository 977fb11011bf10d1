// SPDX-License-Identifier: MIT
// The pointer capture: the one control, of any form, that takes every pointer
// event while the left button it was pressed with is held, and the backend's
// capture of the pointer for its window meanwhile. A form's routing takes it
// at a left press and releases it at the left release; whatever hides or
// disables the control's window, or raises out of a handler, cancels it.
#ifndef KELINI_TOOLKIT_POINTER_CAPTURE_H_
#define KELINI_TOOLKIT_POINTER_CAPTURE_H_

#include "toolkit/backend.h"

namespace toolkit {

class TControl;
class TForm;

class PointerCapture {
 public:
  explicit PointerCapture(Backend& backend) : backend_(backend) {}
  PointerCapture(const PointerCapture&) = delete;
  PointerCapture& operator=(const PointerCapture&) = delete;

  // The control that holds the capture, or none.
  TControl* Holder() const { return holder_; }
  // Gives the capture to `control` and captures the pointer for its window.
  // `click_armed`: whether the release that ends it clicks the control (not
  // when the capture was taken by the second press of a double-click, which
  // was the control's DblClick instead).
  void Take(TControl* control, bool click_armed);
  // Ends the capture at the left button's release; true when that release
  // is a click.
  bool Release();
  // Takes the capture away from whatever control holds it, telling that
  // control (its CancelMode).
  void Cancel();
  // The same, when a control of `form` holds it.
  void CancelIn(const TForm& form);

 private:
  Backend& backend_;
  TControl* holder_ = nullptr;
  bool click_armed_ = false;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_POINTER_CAPTURE_H_

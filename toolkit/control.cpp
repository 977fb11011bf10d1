// SPDX-License-Identifier: MIT
#include "toolkit/control.h"

#include "toolkit/application.h"
#include "toolkit/form.h"

namespace toolkit {

// Keeps a control's rectangle, flags and font, and tells the form which area to repaint when they
// change. Both ways of changing the rectangle end in MoveTo, and local rectangles are shifted into
// form coordinates before they are marked. The base input handlers do nothing or call the matching
// event if one is set.
TControl::TControl(TForm& form) : form_(form) {}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (SizesItself()) {
    width = bounds_.width;
    height = bounds_.height;
  }
  MoveTo({left, top, width, height});
}

void TControl::ApplyOwnSize() {
  // Cleared before measuring, so that an OwnSize that asks for Width() gets the present bounds
  // instead of measuring again without end.
  size_due_ = false;
  if (!SizesItself()) return;
  const Size size = OwnSize();
  MoveTo({bounds_.left, bounds_.top, size.width, size.height});
}

void TControl::MoveTo(const Rect& bounds) {
  if (bounds == bounds_) return;
  if (visible_) form_.Invalidate(bounds_);
  bounds_ = bounds;
  if (visible_) form_.Invalidate(bounds_);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // Goes to the form directly, because Invalidate() does nothing once visible_ is false and the
  // hidden control would stay on screen.
  form_.Invalidate(bounds_);
  PointerCapture& pointer = form_.Application().Pointer();
  // A hidden control must not go on receiving a drag, so it gives up the pointer capture.
  if (!visible_ && pointer.Holder() == this) pointer.Cancel();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Invalidate();
}

const FontStyle& TControl::Font() const { return font_ ? *font_ : form_.Font(); }

void TControl::SetFont(const FontStyle& font) {
  font_ = font;
  FontChanged();
  Invalidate();
}

bool TControl::Focused() const { return form_.Active() && form_.ActiveControl() == this; }

void TControl::Invalidate() {
  if (visible_) form_.Invalidate(bounds_);
}

void TControl::Invalidate(const Rect& local) {
  if (!WhollyMarked()) form_.Invalidate(local.Offset(bounds_.left, bounds_.top).Intersect(bounds_));
}

bool TControl::WhollyMarked() const { return !visible_ || form_.Marked(bounds_); }

void TControl::MouseDown(MouseButton, uint32_t, int, int, int) {}
void TControl::MouseUp(MouseButton, uint32_t, int, int) {}

void TControl::MouseMove(uint32_t shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseWheel(int, uint32_t, int, int) {}
void TControl::KeyDown(Key, uint32_t) {}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

}  // namespace toolkit

// SPDX-License-Identifier: MIT
// The base of everything a form holds. A control has a rectangle in its form's
// client coordinates, a visible and an enabled flag, and the pointer events
// that the form routes to it.
#ifndef KELINI_TOOLKIT_CONTROL_H_
#define KELINI_TOOLKIT_CONTROL_H_

#include <cstdint>
#include <functional>
#include <optional>

#include "toolkit/backend.h"
#include "toolkit/fonts/font.h"
#include "toolkit/geometry.h"

namespace toolkit {

class Painter;
class TForm;

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;
// shift: the ShiftState bits held; x, y: relative to the control, negative or
// beyond its size while it holds the pointer capture.
using TMouseMoveEvent = std::function<void(TObject* sender, uint32_t shift, int x, int y)>;

class TControl : public TObject {
 public:
  explicit TControl(TForm& form);
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  TForm& Form() const { return form_; }

  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return BoundsRect().width; }
  int Height() const { return BoundsRect().height; }
  // A control that sizes itself is measured here when its size is due.
  Rect BoundsRect() const {
    if (size_due_) const_cast<TControl*>(this)->ApplyOwnSize();
    return bounds_;
  }
  // Repaints the old and the new rectangle. A control that sizes itself
  // (an auto-sized label) keeps its own size.
  void SetBounds(int left, int top, int width, int height);

  bool Visible() const { return visible_; }
  // Setting the value it has does nothing; a new value repaints the rectangle.
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // The control's own font, or its form's while it has none.
  const FontStyle& Font() const;
  void SetFont(const FontStyle& font);

  // Windowed controls (the list boxes) lie above every graphic control.
  virtual bool IsWindowed() const { return false; }
  // Whether the control can hold its form's keyboard focus.
  virtual bool CanFocus() const { return false; }
  // Whether it has the keyboard focus now: its form is active and it is the
  // form's active control.
  bool Focused() const;

  // Marks the whole control, or `local` (control coordinates), for repainting
  // when the program next waits for input.
  void Invalidate();
  void Invalidate(const Rect& local);
  // Whether marking any part of the control changes nothing: it is hidden,
  // or all of it is marked already. Work that only finds what to mark (a
  // row's rectangle) may be left out then.
  bool WhollyMarked() const;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseMoveEvent OnMouseMove;

  // Called by the form's routing; coordinates relative to the control.
  // clicks is 2 on the second press of a double-click.
  virtual void MouseDown(MouseButton button, uint32_t shift, int x, int y, int clicks);
  virtual void MouseUp(MouseButton button, uint32_t shift, int x, int y);
  virtual void MouseMove(uint32_t shift, int x, int y);
  virtual void MouseWheel(int notches, uint32_t shift, int x, int y);
  virtual void KeyDown(Key key, uint32_t shift);
  // The pointer capture was taken away (an error box, a modal showing).
  virtual void CancelMode() {}
  virtual void FocusChanged() { Invalidate(); }
  virtual void Click();
  virtual void DblClick();

  // Paints the control; the painter's origin is the control's top-left and
  // its clip lies inside the control's rectangle.
  virtual void Paint(Painter& painter) = 0;

 protected:
  // Called after the font changed (labels resize themselves).
  virtual void FontChanged() {}
  // A control that sizes itself keeps OwnSize() rather than the size it is
  // given.
  virtual bool SizesItself() const { return false; }
  virtual Size OwnSize() const { return {}; }
  // What OwnSize gives may have changed: it is measured once, when the
  // control's size is next needed (to paint it, to find it under the
  // pointer, or when asked), and the rectangle then changes as SetBounds
  // changes it.
  void OwnSizeChanged() { size_due_ = true; }

 private:
  void ApplyOwnSize();
  void MoveTo(const Rect& bounds);

  TForm& form_;
  Rect bounds_;
  bool size_due_ = true;
  bool visible_ = true;
  bool enabled_ = true;
  std::optional<FontStyle> font_;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_CONTROL_H_

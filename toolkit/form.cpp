// SPDX-License-Identifier: MIT
#include "toolkit/form.h"

#include <algorithm>

#include "platform/exception.h"
#include "toolkit/accessibility.h"
#include "toolkit/application.h"
#include "toolkit/painter.h"
#include "toolkit/system_colors.h"

namespace toolkit {

// Keeps one window's state and controls, and turns backend events into calls on them. An event
// enters through HandleEvent(), has to pass TakesInput(), and reaches a control by way of
// HandleMouse() or KeyDown(). Changes of size, colour, font or controls only mark dirty_; Update()
// later paints that area into frame_ and presents it. The backend window is made by
// HandleNeeded(), which each showing calls, so handle_ is 0 before that. The application is held
// by reference and has to outlive the form.
TForm::TForm(TApplication& application) : application_(application), color_(kColorBtnFace) {
  font_.color = kColorWindowText;
  application_.RegisterForm(this);
}

TForm::~TForm() {
  application_.UnregisterForm(this);
  if (handle_ != 0) application_.GetBackend().DestroyWindow(handle_);
}

// The form owns its controls, and the order of adding matters: among controls of the same kind a
// later one is painted over an earlier one, and ControlAt() finds it first.
void TForm::AddControl(std::unique_ptr<TControl> control) {
  controls_.push_back(std::move(control));
  controls_.back()->Invalidate();
}

void TForm::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  // The main window's title is the application's, so a new caption is only stored there. Without a
  // window yet, MakeWindowOptions() picks the caption up later.
  if (handle_ != 0 && this != application_.MainForm()) {
    application_.GetBackend().SetTitle(handle_, caption_);
  }
}

void TForm::SetClientWidth(int width) {
  client_.width = std::max(0, width);
  Invalidate();
}

void TForm::SetClientHeight(int height) {
  client_.height = std::max(0, height);
  Invalidate();
}

void TForm::SetColor(toolkit::Color color) {
  color_ = color;
  Invalidate();
}

void TForm::SetFont(const FontStyle& font) {
  font_ = font;
  Invalidate();
}

void TForm::SetVisible(bool visible) {
  if (visible) {
    Show();
  } else {
    Hide();
  }
}

// In the form's own units, not screen pixels: a maximized form on a screen 1920 wide at scale 2 is
// 960 wide.
Size TForm::WindowSize() const {
  if (!maximized_) return client_;
  Backend& backend = application_.GetBackend();
  const Size screen = backend.ScreenSize();
  const int scale = backend.PixelScale();
  return {screen.width / scale, screen.height / scale};
}

WindowOptions TForm::MakeWindowOptions() const {
  WindowOptions wanted;
  const bool main = this == application_.MainForm();
  wanted.title = main ? application_.Title() : caption_;
  wanted.client = WindowSize();
  wanted.taskbar_entry = main;
  if (main && !application_.Icon().Empty()) wanted.icon = &application_.Icon();
  if (!main && application_.MainForm() != nullptr) wanted.owner = application_.MainForm()->Handle();
  return wanted;
}

void TForm::HandleNeeded() {
  Backend& backend = application_.GetBackend();
  // A window made for another size is replaced, but only while hidden; a visible one keeps its
  // handle.
  if (handle_ != 0 && !visible_ && handle_size_ != WindowSize()) {
    backend.DestroyWindow(handle_);
    handle_ = 0;
  }
  if (handle_ != 0) return;
  const WindowOptions wanted = MakeWindowOptions();
  handle_ = backend.CreateWindow(wanted);
  handle_size_ = wanted.client;
  // SetEnabled() stores only the flag while there is no window, so a new window has to be told
  // here.
  if (!enabled_) backend.SetEnabled(handle_, false);
}

void TForm::Show() { ShowWindow(/*activate=*/true); }

void TForm::ShowWindow(bool activate) {
  HandleNeeded();
  Backend& backend = application_.GetBackend();
  if (maximized_) {
    position_ = {0, 0};
  } else if (!positioned_) {
    // Centred by the size the window takes on screen.
    const Size screen = backend.ScreenSize();
    const int scale = backend.PixelScale();
    // A client 300 wide at scale 2 on a screen 1920 wide starts at (1920 - 600) / 2 = 660. One
    // larger than the screen starts at 0. This happens once: positioned_ makes later showings
    // reuse position_.
    position_ = {std::max(0, (screen.width - client_.width * scale) / 2),
                 std::max(0, (screen.height - client_.height * scale) / 2)};
  }
  positioned_ = true;
  const bool was_visible = visible_;
  visible_ = true;
  if (!was_visible) Invalidate();
  backend.ShowWindow(handle_, position_, activate);
  if (activate) application_.FocusEntered(this);
}

void TForm::Hide() {
  if (!visible_) return;
  visible_ = false;
  application_.Pointer().CancelIn(*this);
  application_.GetBackend().HideWindow(handle_);
  application_.FocusLeft(this);
}

// Runs the form as a modal window and returns the result that ended its loop. It has to be hidden,
// enabled and not already modal, else this throws before anything changes.
int TForm::ShowModal() {
  if (visible_ || !enabled_ || modal_) {
    throw platform::EInvalidOperation("Cannot make a visible window modal");
  }
  application_.Pointer().Cancel();
  modal_ = true;
  application_.RunModal(this, [this] {
    ShowWindow(/*activate=*/true);
    application_.Guard([this] {
      if (OnActivate) OnActivate(this);
    });
    // Cleared after OnActivate, so a result set by that handler does not count.
    modal_result_ = kMrNone;
    modal_result_ = application_.ModalLoop([this] { return modal_result_; });
    // Left for another program: nothing is activated after.
    const bool kept_focus = Active();
    // Hide() reports the focus as left, so Active() has to be read before it.
    Hide();
    return kept_focus;
  });
  modal_ = false;
  return modal_result_;
}

void TForm::Close() {
  // A modal form is not hidden here: the result is set, and ShowModal() hides the form once its
  // loop has returned.
  if (modal_) {
    modal_result_ = kMrCancel;
  } else if (this == application_.MainForm()) {
    application_.Terminate();
  } else {
    Hide();
  }
}

void TForm::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // A control of this form may hold the pointer, and TakesInput() will now refuse the release it
  // waits for.
  if (!enabled_) application_.Pointer().CancelIn(*this);
  if (handle_ != 0) application_.GetBackend().SetEnabled(handle_, enabled_);
}

bool TForm::Active() const { return application_.ActiveForm() == this; }

// No focus is stored: the first control added that can take it is the one, worked out afresh on
// each call.
TControl* TForm::ActiveControl() const {
  for (const auto& control : controls_) {
    if (control->CanFocus()) return control.get();
  }
  return nullptr;
}

// Searches in the reverse of Paint()'s order, windowed controls first and the latest added first,
// so that the topmost control under the point is found.
TControl* TForm::ControlAt(Point p) const {
  for (bool windowed : {true, false}) {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
      TControl* c = it->get();
      if (c->IsWindowed() == windowed && c->Visible() && c->Enabled() &&
          c->BoundsRect().Contains(p)) {
        return c;
      }
    }
  }
  return nullptr;
}

void TForm::KeyDown(Key key, uint32_t shift) {
  if (TControl* control = ActiveControl()) control->KeyDown(key, shift);
}

bool TForm::TakesInput(const BackendEvent& event) const {
  using Type = BackendEvent::Type;
  const bool input = IsPointerInput(event.type) || event.type == Type::kKeyDown ||
                     event.type == Type::kCloseRequest || event.type == Type::kAccessibleAction;
  // Focus changes and exposures are not input and pass even when the form is hidden or disabled.
  if (!input || (visible_ && enabled_)) return true;
  // The one that passes: the main window's close request ends the program
  // also from under a modal showing or an error box, which disable it.
  return event.type == Type::kCloseRequest && this == application_.MainForm();
}

void TForm::HandleEvent(const BackendEvent& event) {
  using Type = BackendEvent::Type;
  if (!TakesInput(event)) return;
  if (IsPointerInput(event.type)) {
    HandleMouse(event);
    return;
  }
  switch (event.type) {
    case Type::kKeyDown:
      KeyDown(event.key, event.shift);
      break;
    case Type::kFocusIn:
      application_.FocusEntered(this);
      break;
    case Type::kFocusOut:
      application_.FocusLeft(this);
      break;
    case Type::kCloseRequest:
      Close();
      break;
    case Type::kAccessibleAction:
      AccessibleTree::Perform(*this, event);
      break;
    case Type::kExposed:
      if (visible_ && !frame_.Empty()) {
        // A current frame still holds the picture, so it is presented again without painting.
        // Otherwise the whole window is painted anew.
        if (FrameIsCurrent()) {
          application_.GetBackend().Present(handle_, frame_,
                                            {0, 0, frame_.Width(), frame_.Height()});
        } else {
          Invalidate();
          Update();
        }
      }
      break;
    default:
      break;
  }
}

void TForm::HandleMouse(const BackendEvent& event) {
  PointerCapture& pointer = application_.Pointer();
  TControl* capture = pointer.Holder();
  // While a control of another form holds the pointer, this form's controls get nothing.
  if (capture != nullptr && &capture->Form() != this) return;
  const Point p{event.x, event.y};
  TControl* target = capture != nullptr ? capture : ControlAt(p);
  if (target == nullptr) return;
  // Relative to the target, and possibly outside it during a capture: with Left() at 80, a pointer
  // at 50 gives -30.
  const int x = p.x - target->Left(), y = p.y - target->Top();
  switch (event.type) {
    case BackendEvent::Type::kMouseMove:
      target->MouseMove(event.shift, x, y);
      break;
    case BackendEvent::Type::kMouseDown: {
      // Presses pair up: the second, fourth, ... of a quick series are
      // double-clicks, the others plain presses. Decided here alone; the
      // backends tell only the press's place in the series.
      const bool double_click = event.clicks >= 2 && event.clicks % 2 == 0;
      if (event.button == MouseButton::kLeft) {
        if (capture == nullptr) pointer.Take(target, !double_click);
        if (double_click) target->DblClick();
      }
      // DblClick() comes before MouseDown(), which is told 1 or 2 and not the place in the series:
      // a third press arrives as 1, a fourth as 2.
      target->MouseDown(event.button, event.shift, x, y, double_click ? 2 : 1);
      break;
    }
    case BackendEvent::Type::kMouseUp: {
      bool click = false;
      if (event.button == MouseButton::kLeft && capture == target) click = pointer.Release();
      // Letting go outside the control's bounds makes no click, though MouseUp() still follows.
      if (click && target->BoundsRect().Contains(p)) target->Click();
      target->MouseUp(event.button, event.shift, x, y);
      break;
    }
    case BackendEvent::Type::kMouseWheel:
      target->MouseWheel(event.wheel, event.shift, x, y);
      break;
    default:
      break;
  }
}

void TForm::MarkUnmarked(const Rect& rect) {
  const Size size = WindowSize();
  // One rectangle covers all that is due: marking 10 by 10 areas at (0, 0) and (50, 50) leaves 60
  // by 60 to paint.
  dirty_ = dirty_.Union(rect.Intersect({0, 0, size.width, size.height}));
}

void TForm::Invalidate() {
  const Size size = WindowSize();
  dirty_ = {0, 0, size.width, size.height};
}

void TForm::Update() {
  // dirty_ is kept, so what was marked while hidden is painted by an update after the showing.
  if (!visible_ || handle_ == 0) return;
  // Controls whose size is due are measured first: their new rectangles are
  // part of what is painted now.
  for (const auto& control : controls_) control->BoundsRect();
  if (dirty_.Empty()) return;
  if (!FrameIsCurrent()) {
    // Painted where the window shows it where the backend lends its pixels,
    // else into a frame of the form's own; either way wholly, once.
    const Size size = WindowSize();
    toolkit::Color* lent = application_.GetBackend().LendFrame(handle_, size);
    frame_ = lent != nullptr ? Bitmap::Over(lent, size.width, size.height)
                             : Bitmap(size.width, size.height, color_);
    frame_window_ = handle_;
    // A new frame holds nothing painted earlier, so a partial repaint would leave the rest of the
    // window unpainted.
    dirty_ = {0, 0, size.width, size.height};
  }
  const Rect dirty = dirty_;
  // Emptied before painting, so that an area marked by a control's Paint() stays due for the next
  // update.
  dirty_ = {};
  Paint(dirty);
  application_.GetBackend().Present(handle_, frame_, dirty);
}

// Tells whether frame_ may be painted in part or presented as it is. Size and window have to
// match, and so does the memory: the very pixels the backend lends now, or the form's own where it
// lends none.
bool TForm::FrameIsCurrent() {
  const Size size = WindowSize();
  if (frame_.Extent() != size || frame_window_ != handle_) return false;
  toolkit::Color* lent = application_.GetBackend().LendFrame(handle_, size);
  return lent != nullptr ? frame_.Pixels() == lent : !frame_.Lent();
}

void TForm::Paint(const Rect& dirty) {
  Painter painter(frame_, application_.Fonts());
  painter.ClipTo(dirty);
  painter.FillRect({0, 0, frame_.Width(), frame_.Height()}, color_);
  // Windowed controls come in the second pass and so cover the others, whatever the order of
  // adding.
  for (bool windowed : {false, true}) {
    for (const auto& control : controls_) {
      if (control->IsWindowed() != windowed || !control->Visible()) continue;
      const Rect bounds = control->BoundsRect();
      if (bounds.Intersect(dirty).Empty()) continue;
      painter.Save();
      // The control draws from its own (0, 0) and cannot paint past its bounds; Restore() undoes
      // both for the next one.
      painter.ClipTo(bounds);
      painter.Translate(bounds.left, bounds.top);
      control->Paint(painter);
      painter.Restore();
    }
  }
}

}  // namespace toolkit

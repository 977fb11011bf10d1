// SPDX-License-Identifier: MIT
// The form: a borderless top-level window of the program with its controls.
// It paints its controls bottom to top into its own framebuffer (graphic
// controls in creation order, windowed controls above them all) and routes
// the pointer: the topmost visible, enabled control whose rectangle holds the
// point gets the event; a left press on a control captures the pointer for it
// until the left button is released (the application's PointerCapture, which
// every form's routing shares); a click is a left release inside the control
// that took the press. A hidden or disabled form drops all input in one gate
// at the top of HandleEvent.
#ifndef KELINI_TOOLKIT_FORM_H_
#define KELINI_TOOLKIT_FORM_H_

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/bitmap.h"
#include "toolkit/control.h"
#include "toolkit/fonts/font.h"
#include "toolkit/painted_part.h"
#include "toolkit/pointer_capture.h"

namespace toolkit {

class TApplication;

enum class BorderStyle { kNone, kSingle, kSizeable, kDialog };
enum class BorderIcon { kSystemMenu, kMinimize, kMaximize };
using TBorderIcons = std::set<BorderIcon>;

// Modal results.
inline constexpr int kMrNone = 0;
inline constexpr int kMrOk = 1;
inline constexpr int kMrCancel = 2;

class TForm : public TObject {
 public:
  explicit TForm(TApplication& application);
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  TApplication& Application() const { return application_; }

  // Creates a control owned by the form, above those created before it.
  template <class C, class... Args>
  C* Add(Args&&... args) {
    auto control = std::make_unique<C>(*this, std::forward<Args>(args)...);
    C* raw = control.get();
    AddControl(std::move(control));
    return raw;
  }
  const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }
  // The texts and buttons painted into the form's pictures, for assistive
  // technology (accessibility.h), in the order it reads them.
  void AddPaintedPart(PaintedPart part) { painted_parts_.push_back(std::move(part)); }
  const std::vector<PaintedPart>& PaintedParts() const { return painted_parts_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  BorderStyle GetBorderStyle() const { return border_style_; }
  void SetBorderStyle(BorderStyle style) { border_style_ = style; }
  const TBorderIcons& BorderIcons() const { return border_icons_; }
  void SetBorderIcons(TBorderIcons icons) { border_icons_ = std::move(icons); }

  int ClientWidth() const { return client_.width; }
  void SetClientWidth(int width);
  int ClientHeight() const { return client_.height; }
  void SetClientHeight(int height);
  // Screen position of the client area's top-left; set when first shown.
  int Left() const { return position_.x; }
  int Top() const { return position_.y; }

  // Shows where no control covers; by default the system's window colour.
  toolkit::Color Color() const { return color_; }
  void SetColor(toolkit::Color color);
  // The font of the controls that have none of their own.
  const FontStyle& Font() const { return font_; }
  void SetFont(const FontStyle& font);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Shows the form and activates it. The first showing centres it on the
  // screen (half the room left each way, rounded down, and at least 0);
  // later ones keep the position.
  void Show();
  // Hides it without activating another window.
  void Hide();
  // Shows the form modally and returns its modal result once set. Raises
  // platform::EInvalidOperation("Cannot make a visible window modal") when
  // the form is visible, disabled or already modal.
  int ShowModal();
  // A modally shown form ends its showing with kMrCancel; the main form
  // terminates the application; any other form is hidden.
  void Close();
  int ModalResult() const { return modal_result_; }
  void SetModalResult(int result) { modal_result_ = result; }
  bool Modal() const { return modal_; }

  // Disabled forms take no pointer or key input.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Holds the keyboard focus.
  bool Active() const;
  // The control that has the keyboard focus while the form is active: the
  // first control that can take it.
  TControl* ActiveControl() const;

  // Fires when the focus enters the form while the application's focus record
  // names another window or none, and when the form is shown modally.
  TNotifyEvent OnActivate;

  // The backend's window, 0 before the first is made.
  WindowHandle Handle() const { return handle_; }
  // The last painted frame.
  const Bitmap& Frame() const { return frame_; }
  // Marks `rect` (client coordinates) for repainting when the program next
  // waits for input.
  void Invalidate(const Rect& rect) {
    // Already marked (a list that grows while the whole form waits for its
    // first paint): the union would give the same rectangle.
    if (!Marked(rect)) MarkUnmarked(rect);
  }
  void Invalidate();
  // Whether all of `rect` is marked already (an empty rectangle may be
  // either way): marking it again changes nothing.
  bool Marked(const Rect& rect) const {
    return rect.left >= dirty_.left && rect.top >= dirty_.top && rect.Right() <= dirty_.Right() &&
           rect.Bottom() <= dirty_.Bottom();
  }
  // Paints what is marked and presents it now.
  void Update();

  // The topmost visible, enabled control whose rectangle holds `p`, or none.
  TControl* ControlAt(Point p) const;

  // What the application asks of its forms. HandleEvent handles one message
  // for the form's window (the application's loop calls it inside the error
  // guard); HandleNeeded makes the backend's window now, if there is none;
  // SetMaximized makes the form fill the screen from its next showing (a
  // launcher's request for the main window).
  void HandleEvent(const BackendEvent& event);
  void HandleNeeded();
  void SetMaximized() { maximized_ = true; }
  // Whether the focus entering this window changes the application's focus
  // record (the toolkit's own error box leaves it alone).
  virtual bool TracksFocus() const { return true; }

 protected:
  // Keys for the form itself; by default they go to the active control.
  virtual void KeyDown(Key key, uint32_t shift);
  // The main form carries the program's taskbar entry.
  virtual WindowOptions MakeWindowOptions() const;

 private:
  void AddControl(std::unique_ptr<TControl> control);
  void MarkUnmarked(const Rect& rect);
  void ShowWindow(bool activate);
  // Whether `event` is input the form takes now: none while it is hidden or
  // disabled, but for the main window's close request.
  bool TakesInput(const BackendEvent& event) const;
  void HandleMouse(const BackendEvent& event);
  void Paint(const Rect& dirty);
  // frame_ is still the one to paint: the window's size and window, and the
  // pixels the backend lends it (or none).
  bool FrameIsCurrent();
  Size WindowSize() const;

  TApplication& application_;
  std::vector<std::unique_ptr<TControl>> controls_;
  std::vector<PaintedPart> painted_parts_;
  std::string caption_;
  BorderStyle border_style_ = BorderStyle::kSizeable;
  TBorderIcons border_icons_{BorderIcon::kSystemMenu, BorderIcon::kMinimize, BorderIcon::kMaximize};
  Size client_{320, 240};
  Point position_;
  bool positioned_ = false;
  bool maximized_ = false;
  toolkit::Color color_;
  FontStyle font_;
  bool visible_ = false;
  bool enabled_ = true;
  bool modal_ = false;
  int modal_result_ = kMrNone;
  WindowHandle handle_ = 0;
  Size handle_size_;
  Bitmap frame_;
  WindowHandle frame_window_ = 0;  // the window frame_ was made for
  Rect dirty_;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_FORM_H_

// SPDX-License-Identifier: MIT
// A backend with no display, fed by a script, for tests.
//
// Supports: windows with their state (visible, enabled, position, title,
// taskbar entry, active, minimised), the last presented frame and a count of
// presents per window, pointer capture, a configurable screen size and
// start-up show request. Input comes from the script: events, and callbacks
// that run when the toolkit waits for the next message after the events
// before them, so after it has painted (a test can look at frames and state
// in the middle of a nested modal loop, and add input from there). Like a real
// window system it drops pointer and key input to a hidden window; like SDL it
// gives a disabled window its input, which the toolkit then drops. When the
// script is exhausted WaitEvent returns kEndSession, so a test never hangs. It
// has no system error box: the toolkit draws its own.
#ifndef KELINI_TOOLKIT_BACKENDS_HEADLESS_HEADLESS_BACKEND_H_
#define KELINI_TOOLKIT_BACKENDS_HEADLESS_HEADLESS_BACKEND_H_

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "toolkit/backend.h"

namespace toolkit {

class HeadlessBackend : public Backend {
 public:
  struct WindowState {
    std::string title;
    Size client;
    bool taskbar_entry = false;
    bool has_icon = false;
    WindowHandle owner = 0;
    bool exists = true;
    bool visible = false;
    bool enabled = true;
    bool minimized = false;
    Point position;
    Bitmap frame;  // the last presented frame
    int presents = 0;
    Rect last_dirty;
    std::vector<Color> lent;          // the pixels lent to its form (LendFrames)
    std::vector<Color> retired_lent;  // the ones lent before RenewLentPixels
  };

  explicit HeadlessBackend(Size screen = {1024, 768}, StartupShow startup = StartupShow::kNormal);

  // The script. While a callback runs, what it adds comes next, before the
  // rest of the script.
  void Post(const BackendEvent& event);
  void Then(std::function<void()> callback);
  void MoveMouse(WindowHandle window, int x, int y, uint32_t shift = 0);
  void Press(WindowHandle window, int x, int y, MouseButton button = MouseButton::kLeft,
             int clicks = 1);
  void Release(WindowHandle window, int x, int y, MouseButton button = MouseButton::kLeft);
  // A move there, a press and a release.
  void Click(WindowHandle window, int x, int y, MouseButton button = MouseButton::kLeft);
  // Two clicks; the second press has clicks = 2.
  void DoubleClick(WindowHandle window, int x, int y, MouseButton button = MouseButton::kLeft);
  void Wheel(WindowHandle window, int x, int y, int notches);
  void PressKey(WindowHandle window, Key key, uint32_t shift = 0);
  void FocusIn(WindowHandle window);
  void FocusOut(WindowHandle window);
  void CloseRequest(WindowHandle window);
  void MinimizeProgram(WindowHandle window);
  void RestoreProgram(WindowHandle window);
  void EndSession();
  bool ScriptDone() const { return script_.empty() && injected_.empty(); }

  // State.
  const WindowState& Window(WindowHandle window) const;
  // The newest existing, visible window with this title, or 0.
  WindowHandle FindWindow(const std::string& title) const;
  WindowHandle ActiveWindow() const { return active_; }
  WindowHandle CapturedWindow() const { return captured_; }
  void SetScreenSize(Size size) { screen_ = size; }
  void SetStartupShow(StartupShow startup) { startup_ = startup; }
  // Lends each window pixels of its own to be painted in (LendFrame), as the
  // SDL backend lends a window's surface; RenewLentPixels gives a window new
  // ones, filled with `fill`, as SDL makes a window a new surface.
  void LendFrames(bool lend) { lend_frames_ = lend; }
  void RenewLentPixels(WindowHandle window, Color fill);

  // Backend.
  WindowHandle CreateWindow(const WindowOptions& wanted) override;
  void DestroyWindow(WindowHandle window) override;
  void SetTitle(WindowHandle window, const std::string& title) override;
  void ShowWindow(WindowHandle window, Point screen_pos, bool activate) override;
  void HideWindow(WindowHandle window) override;
  void Minimize(WindowHandle window) override;
  void Activate(WindowHandle window) override;
  void SetEnabled(WindowHandle window, bool enabled) override;
  void Present(WindowHandle window, const Bitmap& frame, const Rect& dirty) override;
  Color* LendFrame(WindowHandle window, Size size) override;
  void CapturePointer(WindowHandle window) override;
  void ReleasePointer() override;
  Size ScreenSize() override { return screen_; }
  StartupShow StartupShowRequest() override { return startup_; }
  BackendEvent WaitEvent() override;
  bool PeekEvent(BackendEvent* event) override;
  bool ShowSystemErrorBox(WindowHandle owner, const std::string& caption,
                          const std::string& text) override;

 private:
  using Step = std::variant<BackendEvent, std::function<void()>>;
  void Add(Step step);
  // Takes the next event that reaches a window, running no callback; false
  // when the next step is a callback or there is none.
  bool TakeEvent(BackendEvent* event);
  bool Accepts(const BackendEvent& event) const;
  WindowState& Mutable(WindowHandle window);

  Size screen_;
  StartupShow startup_;
  std::deque<Step> script_;
  std::deque<Step> injected_;
  bool in_callback_ = false;
  std::map<WindowHandle, WindowState> windows_;
  bool lend_frames_ = false;
  WindowHandle next_handle_ = 1;
  WindowHandle active_ = 0;
  WindowHandle captured_ = 0;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_BACKENDS_HEADLESS_HEADLESS_BACKEND_H_

// SPDX-License-Identifier: MIT
#include "toolkit/backends/headless/headless_backend.h"

#include <stdexcept>

namespace toolkit {

// Replays a script in place of a display and records what the toolkit does to its windows. Each
// step is an event or a callback, appended through Add; TakeEvent hands out events from the front,
// while callbacks run only in WaitEvent, when the caller has nothing else to handle. Steps in
// injected_ go ahead of script_. Once both are empty, WaitEvent reports the end of the session
// instead of blocking.
HeadlessBackend::HeadlessBackend(Size screen, StartupShow startup)
    : screen_(screen), startup_(startup) {}

// Steps added while a callback runs go to injected_, so they play next and not at the end of the
// script.
void HeadlessBackend::Add(Step step) {
  (in_callback_ ? injected_ : script_).push_back(std::move(step));
}

void HeadlessBackend::Post(const BackendEvent& event) { Add(event); }

void HeadlessBackend::Then(std::function<void()> callback) { Add(std::move(callback)); }

void HeadlessBackend::MoveMouse(WindowHandle window, int x, int y, uint32_t shift) {
  BackendEvent e;
  e.type = BackendEvent::Type::kMouseMove;
  e.window = window;
  e.x = x;
  e.y = y;
  e.shift = shift;
  Post(e);
}

void HeadlessBackend::Press(WindowHandle window, int x, int y, MouseButton button, int clicks) {
  BackendEvent e;
  e.type = BackendEvent::Type::kMouseDown;
  e.window = window;
  e.x = x;
  e.y = y;
  e.button = button;
  e.clicks = clicks;
  Post(e);
}

void HeadlessBackend::Release(WindowHandle window, int x, int y, MouseButton button) {
  BackendEvent e;
  e.type = BackendEvent::Type::kMouseUp;
  e.window = window;
  e.x = x;
  e.y = y;
  e.button = button;
  Post(e);
}

void HeadlessBackend::Click(WindowHandle window, int x, int y, MouseButton button) {
  MoveMouse(window, x, y);
  Press(window, x, y, button);
  Release(window, x, y, button);
}

void HeadlessBackend::DoubleClick(WindowHandle window, int x, int y, MouseButton button) {
  // Gives five steps: move, press, release, then a press with clicks = 2 and its release, so the
  // first press is also seen as a single click.
  Click(window, x, y, button);
  Press(window, x, y, button, 2);
  Release(window, x, y, button);
}

void HeadlessBackend::Wheel(WindowHandle window, int x, int y, int notches) {
  BackendEvent e;
  e.type = BackendEvent::Type::kMouseWheel;
  e.window = window;
  e.x = x;
  e.y = y;
  e.wheel = notches;
  Post(e);
}

void HeadlessBackend::PressKey(WindowHandle window, Key key, uint32_t shift) {
  BackendEvent e;
  e.type = BackendEvent::Type::kKeyDown;
  e.window = window;
  e.key = key;
  e.shift = shift;
  Post(e);
}

namespace {
BackendEvent Simple(BackendEvent::Type type, WindowHandle window) {
  BackendEvent e;
  e.type = type;
  e.window = window;
  return e;
}
}  // namespace

void HeadlessBackend::FocusIn(WindowHandle window) {
  Post(Simple(BackendEvent::Type::kFocusIn, window));
}
void HeadlessBackend::FocusOut(WindowHandle window) {
  Post(Simple(BackendEvent::Type::kFocusOut, window));
}
void HeadlessBackend::CloseRequest(WindowHandle window) {
  Post(Simple(BackendEvent::Type::kCloseRequest, window));
}
void HeadlessBackend::MinimizeProgram(WindowHandle window) {
  Post(Simple(BackendEvent::Type::kMinimized, window));
}
void HeadlessBackend::RestoreProgram(WindowHandle window) {
  Post(Simple(BackendEvent::Type::kRestored, window));
}
void HeadlessBackend::EndSession() { Post(Simple(BackendEvent::Type::kEndSession, 0)); }

const HeadlessBackend::WindowState& HeadlessBackend::Window(WindowHandle window) const {
  auto it = windows_.find(window);
  if (it == windows_.end()) throw std::out_of_range("no such headless window");
  return it->second;
}

HeadlessBackend::WindowState& HeadlessBackend::Mutable(WindowHandle window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) throw std::out_of_range("no such headless window");
  return it->second;
}

WindowHandle HeadlessBackend::FindWindow(const std::string& title) const {
  // Handles only grow, so walking backwards finds the newest match: with visible windows 1 and 3
  // of the same title, the result is 3.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (it->second.exists && it->second.visible && it->second.title == title) return it->first;
  }
  return 0;
}

WindowHandle HeadlessBackend::CreateWindow(const WindowOptions& wanted) {
  const WindowHandle handle = next_handle_++;
  WindowState& state = windows_[handle];
  state.title = wanted.title;
  state.client = wanted.client;
  state.taskbar_entry = wanted.taskbar_entry;
  state.has_icon = wanted.icon != nullptr && !wanted.icon->Empty();
  state.owner = wanted.owner;
  return handle;
}

void HeadlessBackend::DestroyWindow(WindowHandle window) {
  WindowState& state = Mutable(window);
  // The entry stays in windows_, so a destroyed window's last state can still be read, and Window
  // throws only for handles that were never created.
  state.exists = false;
  state.visible = false;
  if (active_ == window) active_ = 0;
  if (captured_ == window) captured_ = 0;
}

void HeadlessBackend::SetTitle(WindowHandle window, const std::string& title) {
  Mutable(window).title = title;
}

void HeadlessBackend::ShowWindow(WindowHandle window, Point screen_pos, bool activate) {
  WindowState& state = Mutable(window);
  state.visible = true;
  state.minimized = false;
  state.position = screen_pos;
  if (activate) active_ = window;
}

void HeadlessBackend::HideWindow(WindowHandle window) {
  Mutable(window).visible = false;
  if (active_ == window) active_ = 0;
}

void HeadlessBackend::Minimize(WindowHandle window) { Mutable(window).minimized = true; }

void HeadlessBackend::Activate(WindowHandle window) { active_ = window; }

void HeadlessBackend::SetEnabled(WindowHandle window, bool enabled) {
  Mutable(window).enabled = enabled;
}

void HeadlessBackend::Present(WindowHandle window, const Bitmap& frame, const Rect& dirty) {
  WindowState& state = Mutable(window);
  state.frame = frame;
  state.presents++;
  state.last_dirty = dirty;
}

Color* HeadlessBackend::LendFrame(WindowHandle window, Size size) {
  if (!lend_frames_) return nullptr;
  std::vector<Color>& lent = Mutable(window).lent;
  // Widened before multiplying, so the product is not computed in int.
  const size_t count = size_t(size.width) * size.height;
  // Asking again at an unchanged size returns the same pointer with its pixels intact, which a
  // form painting straight into them relies on.
  if (lent.size() != count) lent.assign(count, 0);
  return lent.data();
}

void HeadlessBackend::RenewLentPixels(WindowHandle window, Color fill) {
  WindowState& state = Mutable(window);
  // The old pixels stay, so that a form still painting them shows as one
  // that paints the wrong pixels rather than freed ones.
  state.retired_lent = std::move(state.lent);
  // The size comes from retired_lent because lent has just been moved from. Only one generation is
  // kept: a second renewal frees the pixels retired by the first.
  state.lent.assign(state.retired_lent.size(), fill);
}

void HeadlessBackend::CapturePointer(WindowHandle window) { captured_ = window; }

void HeadlessBackend::ReleasePointer() { captured_ = 0; }

// Judged when the event is taken, not when it was scripted, so input may be queued for a window
// that is shown only later. Events other than input pass whatever the window's state.
bool HeadlessBackend::Accepts(const BackendEvent& event) const {
  if (!IsInput(event.type)) return true;
  auto it = windows_.find(event.window);
  return it != windows_.end() && it->second.exists && it->second.visible;
}

bool HeadlessBackend::TakeEvent(BackendEvent* event) {
  for (;;) {
    std::deque<Step>& source = injected_.empty() ? script_ : injected_;
    // A callback at the front counts as nothing waiting, even with events behind it. PeekEvent
    // therefore returns false, and the application paints before WaitEvent runs the callback,
    // which then sees current frames.
    if (source.empty() || !std::holds_alternative<BackendEvent>(source.front())) return false;
    const BackendEvent next = std::get<BackendEvent>(source.front());
    source.pop_front();
    // Input for a hidden or destroyed window is dropped and the next step tried; the source is
    // chosen again because injected_ may now be empty.
    if (!Accepts(next)) continue;
    if (next.type == BackendEvent::Type::kFocusIn) active_ = next.window;
    if (next.type == BackendEvent::Type::kFocusOut && active_ == next.window) active_ = 0;
    if (next.type == BackendEvent::Type::kRestored) {
      // The program is restored as a whole, so the flag is cleared on every window, not just the
      // one the event names.
      for (auto& [handle, state] : windows_) state.minimized = false;
    }
    *event = next;
    return true;
  }
}

bool HeadlessBackend::PeekEvent(BackendEvent* event) { return TakeEvent(event); }

BackendEvent HeadlessBackend::WaitEvent() {
  for (;;) {
    BackendEvent event;
    if (TakeEvent(&event)) return event;
    std::deque<Step>& source = injected_.empty() ? script_ : injected_;
    if (source.empty()) {
      event.type = BackendEvent::Type::kEndSession;
      return event;
    }
    // TakeEvent failed with a step still queued, so the front must hold a callback and std::get
    // cannot throw. It is popped before it runs, since it may add steps itself.
    std::function<void()> callback = std::get<std::function<void()>>(std::move(source.front()));
    source.pop_front();
    // What the callback adds runs before the rest of the script.
    std::deque<Step> rest;
    // Setting the pending steps aside keeps the order: with B and C pending, a callback that adds
    // X and Y leaves X, Y, B, C.
    rest.swap(injected_);
    in_callback_ = true;
    callback();
    in_callback_ = false;
    for (auto& step : rest) injected_.push_back(std::move(step));
  }
}

bool HeadlessBackend::ShowSystemErrorBox(WindowHandle, const std::string&, const std::string&) {
  // Makes the application go on to its own TErrorBox, which a test can inspect and dismiss.
  return false;
}

}  // namespace toolkit

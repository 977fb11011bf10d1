// SPDX-License-Identifier: MIT
// The only door between the toolkit and a display system. A backend puts a
// window's framebuffer on screen, turns the OS's input into BackendEvents,
// captures the pointer, enables and disables windows, and waits for the next
// event. Everything else (routing, painting, modality, the error box) is the
// toolkit's, written once. Backends: toolkit/backends/{sdl,win32,headless}.
#ifndef KELINI_TOOLKIT_BACKEND_H_
#define KELINI_TOOLKIT_BACKEND_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/bitmap.h"
#include "toolkit/geometry.h"

namespace toolkit {

class AccessibleTree;

// A backend's name for one of its windows; 0 is none.
using WindowHandle = uint32_t;

enum class MouseButton { kLeft, kRight, kMiddle };

enum class Key {
  kOther,
  kSpace,
  kReturn,
  kEscape,
  kTab,
  kUp,
  kDown,
  kLeft,
  kRight,
  kPageUp,
  kPageDown,
  kHome,
  kEnd
};

// Modifier keys and mouse buttons held, as a bit set.
enum ShiftState : uint32_t {
  kShiftKey = 1,
  kAltKey = 2,
  kCtrlKey = 4,
  kLeftButton = 8,
  kRightButton = 16,
  kMiddleButton = 32,
};

struct BackendEvent {
  enum class Type {
    kNone,
    kMouseMove,     // x, y, shift
    kMouseDown,     // x, y, button, clicks (the press's place in a series of quick presses)
    kMouseUp,       // x, y, button
    kMouseWheel,    // x, y, wheel (notches, positive away from the user)
    kKeyDown,       // key, shift
    kFocusIn,       // the window took the keyboard focus
    kFocusOut,      // the window lost it
    kCloseRequest,  // the window system or the taskbar entry asks to close
    kMinimized,     // the program was minimised from its taskbar entry
    kRestored,      // and restored
    kExposed,       // the window's pixels on screen need presenting again
    kEndSession,    // log-off, shutdown, a terminate signal, or the display is gone
    // Assistive technology asks for an action: part, item, action (accessibility.h).
    kAccessibleAction,
  };
  Type type = Type::kNone;
  WindowHandle window = 0;
  // Client coordinates of `window`; outside it (even negative) under capture.
  int x = 0;
  int y = 0;
  MouseButton button = MouseButton::kLeft;
  // 1 for a press on its own, 2 for the second of a quick series, and on
  // where the system counts further (3, 4, ...); the form takes every
  // second press of a series as a double-click.
  int clicks = 1;
  int wheel = 0;
  Key key = Key::kOther;
  uint32_t shift = 0;
  // kAccessibleAction: the object of the window's tree, and which action.
  int part = -1;
  int item = -1;
  int action = 0;
};

// A display system's code for a key, and the toolkit's key.
struct KeyCode {
  int64_t system_code;
  Key key;
};
// The key of `code` in the table; Key::kOther for a code it lacks.
template <size_t N>
constexpr Key KeyOf(int64_t code, const KeyCode (&keys)[N]) {
  for (const KeyCode& k : keys) {
    if (k.system_code == code) return k.key;
  }
  return Key::kOther;
}

// One flag of a display system's modifier or button state, and the
// ShiftState bits it stands for: a backend's translation as data.
struct ShiftFlag {
  uint32_t system_flags;
  uint32_t shift;
};
// The ShiftState bits of the flags of `state` that the table names.
template <size_t N>
constexpr uint32_t ShiftOf(uint32_t state, const ShiftFlag (&flags)[N]) {
  uint32_t shift = 0;
  for (const ShiftFlag& flag : flags) {
    if (state & flag.system_flags) shift |= flag.shift;
  }
  return shift;
}

// Pointer input: moves, presses, releases and the wheel.
constexpr bool IsPointerInput(BackendEvent::Type type) {
  using Type = BackendEvent::Type;
  return type == Type::kMouseMove || type == Type::kMouseDown || type == Type::kMouseUp ||
         type == Type::kMouseWheel;
}
// Pointer or key input, which a window system gives only to a shown window.
constexpr bool IsInput(BackendEvent::Type type) {
  return IsPointerInput(type) || type == BackendEvent::Type::kKeyDown;
}

// How the launcher asked the program to show itself at start.
enum class StartupShow { kNormal, kMaximized, kMinimizedNoActivate };

struct WindowOptions {
  std::string title;
  Size client;                 // the window's size: no frame, so client = outer
  bool taskbar_entry = false;  // the main form carries the program's one entry
  const Bitmap* icon = nullptr;
  WindowHandle owner = 0;  // the window this one stays in front of, or none
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Creates a borderless top-level window, hidden.
  virtual WindowHandle CreateWindow(const WindowOptions& wanted) = 0;
  virtual void DestroyWindow(WindowHandle window) = 0;
  virtual void SetTitle(WindowHandle window, const std::string& title) = 0;
  // Shows the window with its client area's top-left at `screen_pos`; with
  // `activate`, brings it to the front and gives it the keyboard focus.
  virtual void ShowWindow(WindowHandle window, Point screen_pos, bool activate) = 0;
  // Hides the window without activating another.
  virtual void HideWindow(WindowHandle window) = 0;
  // Minimises the program to its taskbar entry.
  virtual void Minimize(WindowHandle window) = 0;
  virtual void Activate(WindowHandle window) = 0;
  // A disabled window takes no pointer or key input.
  virtual void SetEnabled(WindowHandle window, bool enabled) = 0;
  // Puts the window's framebuffer on screen; `dirty` is the part that changed.
  virtual void Present(WindowHandle window, const Bitmap& frame, const Rect& dirty) = 0;
  // The window's own pixels, for a framebuffer painted where it is shown:
  // `size` (its client size) XRGB pixels, rows top to bottom, kept until the
  // window is destroyed or its size changes; Present of a frame over them
  // only shows them. Null where the window has none such (the default).
  virtual Color* LendFrame(WindowHandle /*window*/, Size /*size*/) { return nullptr; }
  // While captured, every pointer event goes to `window`, wherever it is.
  virtual void CapturePointer(WindowHandle window) = 0;
  virtual void ReleasePointer() = 0;

  // The screen's size, and screen positions (ShowWindow), are the display's
  // own pixels. A window's size, its framebuffer and the pointer's client
  // coordinates are the toolkit's: a backend on a scaled desktop shows each
  // framebuffer pixel as a PixelScale() x PixelScale() block and divides
  // pointer coordinates back (rounding down). Fixed once the first window is
  // made; 1 where the display is not scaled.
  virtual Size ScreenSize() = 0;
  virtual int PixelScale() { return 1; }
  virtual StartupShow StartupShowRequest() = 0;

  // Blocks until the next event; no polling, no timers.
  virtual BackendEvent WaitEvent() = 0;
  // Takes the next event if one is already waiting; false, at once, if none.
  virtual bool PeekEvent(BackendEvent* event) = 0;

  // Shows the system's own error box (one OK button, the stop icon) and
  // returns once it is dismissed; false where the system has none that fits,
  // and the toolkit draws its own.
  virtual bool ShowSystemErrorBox(WindowHandle owner, const std::string& caption,
                                  const std::string& text) = 0;

  // The program's accessible tree, for the backend's bridge to assistive
  // technology; null once the application is going. A backend turns the
  // bridge on only where assistive technology runs; by default it has none.
  virtual void ServeAccessibility(AccessibleTree* /*tree*/) {}
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_BACKEND_H_

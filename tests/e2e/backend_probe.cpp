// SPDX-License-Identifier: MIT
// A window on the machine's backend, for the end-to-end test of the backend
// itself: it paints, presents, and prints every event it gets, one a line.
//
// The main window "Kel Probe" (160 x 120, taskbar entry, icon) is red on the
// left half and blue on the right. Each left press paints an 8 x 8 green
// square at the pointer. Return shows the owned window "Kel Probe Owned"
// (80 x 60, yellow) activated at 300,300; Escape in it hides it and activates
// the main window again. A close request of the main window, or the end of the
// session, ends the program with exit code 0.
#include <cstdio>
#include <memory>

#include "toolkit/backends/default_backend.h"

namespace {

using toolkit::Backend;
using toolkit::BackendEvent;
using toolkit::Bitmap;
using toolkit::Rect;
using toolkit::Rgb;

const char* TypeName(BackendEvent::Type type) {
  using Type = BackendEvent::Type;
  switch (type) {
    case Type::kMouseMove:
      return "move";
    case Type::kMouseDown:
      return "down";
    case Type::kMouseUp:
      return "up";
    case Type::kMouseWheel:
      return "wheel";
    case Type::kKeyDown:
      return "key";
    case Type::kFocusIn:
      return "focus-in";
    case Type::kFocusOut:
      return "focus-out";
    case Type::kCloseRequest:
      return "close";
    case Type::kMinimized:
      return "minimized";
    case Type::kRestored:
      return "restored";
    case Type::kExposed:
      return "exposed";
    case Type::kEndSession:
      return "end-session";
    default:
      return "none";
  }
}

void Fill(Bitmap& bitmap, const Rect& rect, toolkit::Color color) {
  Rect r = rect.Intersect(Rect{0, 0, bitmap.Width(), bitmap.Height()});
  for (int y = r.top; y < r.Bottom(); ++y)
    for (int x = r.left; x < r.Right(); ++x) bitmap.Set(x, y, color);
}

}  // namespace

int main() {
  std::unique_ptr<Backend> backend = toolkit::CreateDefaultBackend();

  Bitmap icon(32, 32, Rgb(128, 0, 128));
  Fill(icon, Rect{8, 8, 16, 16}, Rgb(128, 128, 128));
  Bitmap main_frame(160, 120);
  Fill(main_frame, Rect{0, 0, 80, 120}, Rgb(255, 0, 0));
  Fill(main_frame, Rect{80, 0, 80, 120}, Rgb(0, 0, 255));
  Bitmap owned_frame(80, 60, Rgb(255, 255, 0));

  toolkit::WindowHandle main_window = backend->CreateWindow(
      {.title = "Kel Probe", .client = {160, 120}, .taskbar_entry = true, .icon = &icon});
  toolkit::WindowHandle owned =
      backend->CreateWindow({.title = "Kel Probe Owned", .client = {80, 60}, .owner = main_window});
  toolkit::Size screen = backend->ScreenSize();
  std::printf("screen %d %d\n", screen.width, screen.height);
  backend->ShowWindow(main_window, {100, 100}, true);
  backend->Present(main_window, main_frame, Rect{0, 0, 160, 120});
  std::fflush(stdout);

  for (;;) {
    BackendEvent e = backend->WaitEvent();
    const char* which = e.window == main_window ? "main" : e.window == owned ? "owned" : "-";
    std::printf("%s %s x=%d y=%d button=%d clicks=%d wheel=%d key=%d shift=%u\n", TypeName(e.type),
                which, e.x, e.y, int(e.button), e.clicks, e.wheel, int(e.key), e.shift);
    std::fflush(stdout);
    using Type = BackendEvent::Type;
    if (e.type == Type::kEndSession || (e.type == Type::kCloseRequest && e.window == main_window))
      break;
    if (e.type == Type::kExposed) {
      if (e.window == main_window) backend->Present(main_window, main_frame, {0, 0, 160, 120});
      if (e.window == owned) backend->Present(owned, owned_frame, {0, 0, 80, 60});
    }
    if (e.type == Type::kMouseDown && e.window == main_window &&
        e.button == toolkit::MouseButton::kLeft) {
      Rect square{e.x - 4, e.y - 4, 8, 8};
      Fill(main_frame, square, Rgb(0, 255, 0));
      backend->Present(main_window, main_frame, square);
    }
    if (e.type == Type::kKeyDown && e.key == toolkit::Key::kReturn && e.window == main_window) {
      backend->ShowWindow(owned, {300, 300}, true);
      backend->Present(owned, owned_frame, {0, 0, 80, 60});
    }
    if (e.type == Type::kKeyDown && e.key == toolkit::Key::kEscape && e.window == owned) {
      backend->HideWindow(owned);
      backend->Activate(main_window);
    }
  }
  std::printf("exit\n");
  return 0;
}

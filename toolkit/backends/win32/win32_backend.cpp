// SPDX-License-Identifier: MIT
// The Win32 backend: puts the toolkit's framebuffers on screen and translates
// window messages into BackendEvents. Nothing else: routing, painting,
// modality and the error box's rules are the toolkit's.
//
// Supports:
//  - The hidden application window: no area of its own (0 x 0), the owner of
//    every window, and the program's one taskbar entry with the title and
//    the icon MAINICON (or the window's icon bitmap where the program has no
//    such resource). Its menu offers restore, minimise and close; close
//    becomes a close request of the window with the taskbar entry, minimise
//    hides every window with it (kMinimized), restore brings them back
//    with the focus where it was (kRestored). While that window is disabled
//    restore and minimise do nothing, but close still comes through (see
//    SetEnabled).
//  - Borderless popup windows (WS_POPUP), created hidden; showing at a
//    position with or without activation, hiding without activating another,
//    activating.
//  - The start-up show request from GetStartupInfoA: SW_SHOWMAXIMIZED and
//    SW_SHOWMINNOACTIVE; every other request is kNormal.
//  - Presenting with SetDIBitsToDevice, the dirty rectangle only; the last
//    frame is kept, so WM_PAINT is answered here, also while a system dialog
//    runs its own loop.
//  - Pointer moves, presses and releases of the left, right and middle
//    buttons (clicks == 2 on the second press of a double-click), the wheel
//    in whole notches (what a delta leaves over kept for the next, so a
//    precision touchpad's small deltas scroll too), and SetCapture
//    (coordinates may then lie outside the window).
//  - Keys: Space, Return (and the keypad's Enter), Escape, Tab, the arrows,
//    PageUp, PageDown, Home, End; every other key arrives as Key::kOther.
//    Modifiers as ShiftState. The translation is win32_input.h's.
//  - Focus in and out (WM_SETFOCUS, WM_KILLFOCUS), close requests (WM_CLOSE,
//    Alt+F4), EnableWindow.
//  - Log-off and shutdown: WM_QUERYENDSESSION answers yes; WM_ENDSESSION that
//    confirms the end is kEndSession. WM_QUIT is kEndSession too.
//  - The system error box: MessageBoxA, OK and the stop icon, owned by the
//    application window; the window active before it is made active again.
//    A close request of the window with the taskbar entry ends the box, so
//    that the toolkit can take the close.
//  - Screen readers: WM_GETOBJECT answered by the Active Accessibility bridge
//    (msaa_bridge.h); its actions come out of PeekEvent first.
// Not supported, and why:
//  - kExposed: the backend repaints from the kept frame itself.
#include <windows.h>
#include <windowsx.h>
#undef CreateWindow  // Backend's methods, not the SDK's macros
#undef DrawText

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/exception.h"
#include "toolkit/backends/default_backend.h"
#include "toolkit/backends/win32/msaa_bridge.h"
#include "toolkit/backends/win32/win32_input.h"

namespace toolkit {
namespace {

constexpr char kApplicationClass[] = "KelIniApplication";
constexpr char kFormClass[] = "KelIniForm";

// One window: its HWND and the frame last presented.
struct Win32Window {
  HWND hwnd = nullptr;
  bool taskbar_entry = false;
  Bitmap frame;
};

uint32_t Modifiers() {
  uint32_t shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= kShiftKey;
  if (GetKeyState(VK_MENU) < 0) shift |= kAltKey;
  if (GetKeyState(VK_CONTROL) < 0) shift |= kCtrlKey;
  return shift;
}

// The mouse button messages: the button, press or release, and whether the
// press is the second of a double-click.
struct ButtonMessage {
  UINT message;
  MouseButton button;
  bool up;
  int clicks;
};
constexpr ButtonMessage kButtonMessages[] = {
    {WM_LBUTTONDOWN, MouseButton::kLeft, false, 1},
    {WM_LBUTTONDBLCLK, MouseButton::kLeft, false, 2},
    {WM_LBUTTONUP, MouseButton::kLeft, true, 1},
    {WM_RBUTTONDOWN, MouseButton::kRight, false, 1},
    {WM_RBUTTONDBLCLK, MouseButton::kRight, false, 2},
    {WM_RBUTTONUP, MouseButton::kRight, true, 1},
    {WM_MBUTTONDOWN, MouseButton::kMiddle, false, 1},
    {WM_MBUTTONDBLCLK, MouseButton::kMiddle, false, 2},
    {WM_MBUTTONUP, MouseButton::kMiddle, true, 1},
};

const ButtonMessage* FindButtonMessage(UINT message) {
  for (const ButtonMessage& b : kButtonMessages) {
    if (b.message == message) return &b;
  }
  return nullptr;
}

// An icon of `bitmap`: its see-through colour transparent.
HICON IconOf(const Bitmap& bitmap) {
  int w = bitmap.Width(), h = bitmap.Height();
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = w;
  header.bV5Height = -h;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (color == nullptr) return nullptr;
  const std::vector<uint32_t> pixels = IconPixels(bitmap);
  std::memcpy(bits, pixels.data(), pixels.size() * sizeof(uint32_t));
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

class Win32Backend : public Backend {
 public:
  Win32Backend() : instance_(GetModuleHandleA(nullptr)) {
    WNDCLASSEXA app{};
    app.cbSize = sizeof app;
    app.lpfnWndProc = &Win32Backend::StaticProc;
    app.hInstance = instance_;
    app.hIcon = LoadIconA(instance_, "MAINICON");
    app.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    app.lpszClassName = kApplicationClass;
    WNDCLASSEXA form = app;
    form.style = CS_DBLCLKS;
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    if (!RegisterClassExA(&app) || !RegisterClassExA(&form)) RaiseLastError("RegisterClassEx");

    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    app_ = CreateWindowExA(0, kApplicationClass, "",
                           WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                           cx / 2, cy / 2, 0, 0, nullptr, nullptr, instance_, this);
    if (app_ == nullptr) RaiseLastError("CreateWindowEx");
    // Restore, minimise and close stay on the entry's menu.
    HMENU menu = GetSystemMenu(app_, FALSE);
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW) {
      if (startup.wShowWindow == SW_SHOWMAXIMIZED) startup_show_ = StartupShow::kMaximized;
      if (startup.wShowWindow == SW_SHOWMINNOACTIVE)
        startup_show_ = StartupShow::kMinimizedNoActivate;
    }
  }

  ~Win32Backend() override {
    for (auto& [handle, window] : windows_) ::DestroyWindow(window.hwnd);
    ::DestroyWindow(app_);
    if (own_icon_ != nullptr) DestroyIcon(own_icon_);
    UnregisterClassA(kFormClass, instance_);
    UnregisterClassA(kApplicationClass, instance_);
  }

  WindowHandle CreateWindow(const WindowOptions& wanted) override {
    WindowHandle handle = ++last_handle_;
    HWND hwnd =
        CreateWindowExA(0, kFormClass, wanted.title.c_str(), WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                        wanted.client.width, wanted.client.height, app_, nullptr, instance_, this);
    if (hwnd == nullptr) RaiseLastError("CreateWindowEx");
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, LONG_PTR(handle));
    windows_[handle] =
        Win32Window{.hwnd = hwnd, .taskbar_entry = wanted.taskbar_entry, .frame = {}};
    if (wanted.taskbar_entry) {
      taskbar_window_ = handle;
      SetWindowTextA(app_, wanted.title.c_str());
      if (GetClassLongPtrA(app_, GCLP_HICON) == 0 && wanted.icon != nullptr &&
          !wanted.icon->Empty()) {
        own_icon_ = IconOf(*wanted.icon);
        SendMessageA(app_, WM_SETICON, ICON_BIG, LPARAM(own_icon_));
        SendMessageA(app_, WM_SETICON, ICON_SMALL, LPARAM(own_icon_));
      }
    }
    return handle;
  }

  void DestroyWindow(WindowHandle window) override {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    HWND hwnd = it->second.hwnd;
    windows_.erase(it);
    if (captured_ == window) ReleasePointer();
    if (taskbar_window_ == window) taskbar_window_ = 0;
    ::DestroyWindow(hwnd);
  }

  void SetTitle(WindowHandle window, const std::string& title) override {
    Win32Window* w = Find(window);
    if (w == nullptr) return;
    SetWindowTextA(w->hwnd, title.c_str());
    if (w->taskbar_entry) SetWindowTextA(app_, title.c_str());
  }

  void ShowWindow(WindowHandle window, Point screen_pos, bool activate) override {
    Win32Window* w = Find(window);
    if (w == nullptr) return;
    SetWindowPos(w->hwnd, nullptr, screen_pos.x, screen_pos.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (w->taskbar_entry) ::ShowWindow(app_, SW_SHOWNOACTIVATE);  // the taskbar entry
    ::ShowWindow(w->hwnd, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
    if (activate) Activate(window);
  }

  void HideWindow(WindowHandle window) override {
    if (Win32Window* w = Find(window)) {
      SetWindowPos(w->hwnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

  void Minimize(WindowHandle) override {
    if (IsIconic(app_)) return;
    ShowOwnedPopups(app_, FALSE);
    ::ShowWindow(app_, SW_SHOWMINNOACTIVE);
    Push({.type = BackendEvent::Type::kMinimized, .window = taskbar_window_});
  }

  void Activate(WindowHandle window) override {
    Win32Window* w = Find(window);
    if (w == nullptr) return;
    SetForegroundWindow(w->hwnd);
    SetActiveWindow(w->hwnd);
    SetFocus(w->hwnd);
  }

  // The taskbar entry's application window itself stays enabled: Wine drops
  // a window manager's close to a disabled window before any window
  // procedure sees it, and a close of the entry must end the program from
  // under a modal showing or an error box too. Its menu's restore and
  // minimise are refused instead (ApplicationProc).
  void SetEnabled(WindowHandle window, bool enabled) override {
    Win32Window* w = Find(window);
    if (w == nullptr) return;
    EnableWindow(w->hwnd, enabled);
    if (w->taskbar_entry) entry_disabled_ = !enabled;
  }

  void Present(WindowHandle window, const Bitmap& frame, const Rect& dirty) override {
    Win32Window* w = Find(window);
    if (w == nullptr) return;
    Rect area = dirty.Intersect(Rect{0, 0, frame.Width(), frame.Height()});
    if (w->frame.Extent() != frame.Extent()) {
      w->frame = frame;
    } else {
      for (int y = area.top; y < area.Bottom(); ++y) {
        std::memcpy(w->frame.Row(y) + area.left, frame.Row(y) + area.left,
                    size_t(std::max(area.width, 0)) * sizeof(Color));
      }
    }
    if (area.Empty()) return;
    HDC dc = GetDC(w->hwnd);
    Blit(dc, *w, area);
    ReleaseDC(w->hwnd, dc);
  }

  void CapturePointer(WindowHandle window) override {
    if (Win32Window* w = Find(window)) {
      captured_ = window;
      SetCapture(w->hwnd);
    }
  }

  void ReleasePointer() override {
    captured_ = 0;
    if (GetCapture() != nullptr) ReleaseCapture();
  }

  Size ScreenSize() override {
    return Size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }

  StartupShow StartupShowRequest() override { return startup_show_; }

  BackendEvent WaitEvent() override {
    BackendEvent event;
    while (!PeekEvent(&event)) WaitMessage();
    return event;
  }

  bool PeekEvent(BackendEvent* event) override {
    if (msaa_.TakeAction(event)) return true;
    MSG msg;
    // Sent messages are handled inside PeekMessage and may queue events too.
    while (events_.empty() && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        Push({.type = BackendEvent::Type::kEndSession});
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (events_.empty()) return false;
    *event = events_.front();
    events_.pop_front();
    return true;
  }

  void ServeAccessibility(AccessibleTree* tree) override { msaa_.Serve(tree); }

  bool ShowSystemErrorBox(WindowHandle, const std::string& caption,
                          const std::string& text) override {
    HWND active = GetActiveWindow();
    system_box_up_ = true;
    MessageBoxA(app_, text.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
    system_box_up_ = false;
    if (active != nullptr && IsWindow(active)) {
      SetForegroundWindow(active);
      SetActiveWindow(active);
    }
    return true;
  }

 private:
  [[noreturn]] static void RaiseLastError(const char* what) {
    throw platform::Exception(std::string(what) + " failed: error " +
                              std::to_string(GetLastError()));
  }

  Win32Window* Find(WindowHandle window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
  }

  void Push(BackendEvent event) { events_.push_back(event); }

  // A close request of `window`. One of the window with the taskbar entry
  // ends the system error box that is up, as OK would: the box runs a loop
  // of its own, and the toolkit sees the close only once it returns.
  void CloseRequested(WindowHandle window) {
    Push({.type = BackendEvent::Type::kCloseRequest, .window = window});
    if (window != taskbar_window_ || !system_box_up_) return;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM app) -> BOOL {
          char name[8] = "";
          GetClassNameA(hwnd, name, sizeof name);
          if (GetWindow(hwnd, GW_OWNER) != HWND(app) || std::strcmp(name, "#32770") != 0)
            return TRUE;
          EndDialog(hwnd, IDOK);
          return FALSE;
        },
        LPARAM(app_));
  }

  // Puts `area` of the kept frame on `dc`: the rows of the area as a
  // top-down DIB of their own, so no start-scan arithmetic is needed.
  static void Blit(HDC dc, const Win32Window& w, const Rect& area) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w.frame.Width();
    info.bmiHeader.biHeight = -area.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, area.left, area.top, DWORD(area.width), DWORD(area.height), area.left, 0,
                      0, UINT(area.height), w.frame.Row(area.top), &info, DIB_RGB_COLORS);
  }

  static LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
      SetPropA(hwnd, "KelIniBackend", create->lpCreateParams);
    }
    auto* self = static_cast<Win32Backend*>(GetPropA(hwnd, "KelIniBackend"));
    if (message == WM_NCDESTROY) RemovePropA(hwnd, "KelIniBackend");
    if (self == nullptr) return DefWindowProcA(hwnd, message, wparam, lparam);
    return hwnd == self->app_ || self->app_ == nullptr
               ? self->ApplicationProc(hwnd, message, wparam, lparam)
               : self->FormProc(hwnd, message, wparam, lparam);
  }

  // The application window: the taskbar entry and the session's end.
  LRESULT ApplicationProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    using Type = BackendEvent::Type;
    switch (message) {
      case WM_CLOSE:
        CloseRequested(taskbar_window_);
        return 0;
      case WM_ENABLE:
        // MessageBoxA disables its owner; this window stays enabled.
        if (!wparam) EnableWindow(hwnd, TRUE);
        return 0;
      case WM_SYSCOMMAND:
        switch (wparam & 0xFFF0) {
          case SC_MINIMIZE:
            if (!entry_disabled_) Minimize(taskbar_window_);
            return 0;
          case SC_RESTORE:
            if (entry_disabled_) return 0;
            if (IsIconic(hwnd)) {
              DefWindowProcA(hwnd, message, wparam, lparam);
              ShowOwnedPopups(hwnd, TRUE);
              Push({.type = Type::kRestored, .window = taskbar_window_});
              // The focus goes back to the window that had it.
              if (Win32Window* w = Find(focused_); w != nullptr && IsWindowVisible(w->hwnd)) {
                Activate(focused_);
              }
              return 0;
            }
            break;
        }
        break;
      case WM_QUERYENDSESSION:
        return TRUE;
      case WM_ENDSESSION:
        if (wparam) Push({.type = Type::kEndSession});
        return 0;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
  }

  LRESULT FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    using Type = BackendEvent::Type;
    WindowHandle handle = WindowHandle(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    Win32Window* w = Find(handle);
    if (w == nullptr) return DefWindowProcA(hwnd, message, wparam, lparam);
    BackendEvent e{.window = handle, .x = GET_X_LPARAM(lparam), .y = GET_Y_LPARAM(lparam)};
    if (const ButtonMessage* button = FindButtonMessage(message)) {
      e.type = button->up ? Type::kMouseUp : Type::kMouseDown;
      e.button = button->button;
      e.clicks = button->clicks;
      e.shift = Modifiers() | ButtonsOfKeyState(wparam);
      Push(e);
      return 0;
    }
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        Rect area =
            Rect{paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
                 paint.rcPaint.bottom - paint.rcPaint.top}
                .Intersect(Rect{0, 0, w->frame.Width(), w->frame.Height()});
        if (!area.Empty()) Blit(dc, *w, area);
        EndPaint(hwnd, &paint);
        return 0;
      }
      case WM_ERASEBKGND: {
        // Only what the frame does not cover: the rest of a maximised window.
        HDC dc = HDC(wparam);
        RECT client;
        GetClientRect(hwnd, &client);
        ExcludeClipRect(dc, 0, 0, w->frame.Width(), w->frame.Height());
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
      }
      case WM_MOUSEMOVE:
        e.type = Type::kMouseMove;
        e.shift = Modifiers() | ButtonsOfKeyState(wparam);
        Push(e);
        return 0;
      case WM_MOUSEWHEEL: {
        POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        ScreenToClient(hwnd, &p);
        e.type = Type::kMouseWheel;
        e.x = p.x;
        e.y = p.y;
        e.wheel = wheel_.Add(GET_WHEEL_DELTA_WPARAM(wparam));
        if (e.wheel == 0) return 0;
        e.shift = Modifiers() | ButtonsOfKeyState(GET_KEYSTATE_WPARAM(wparam));
        Push(e);
        return 0;
      }
      case WM_KEYDOWN:
        e = BackendEvent{.type = Type::kKeyDown, .window = handle};
        e.key = KeyOfVirtualKey(wparam);
        e.shift = Modifiers();
        Push(e);
        return 0;
      case WM_SETFOCUS:
        focused_ = handle;
        Push({.type = Type::kFocusIn, .window = handle});
        return 0;
      case WM_KILLFOCUS:
        Push({.type = Type::kFocusOut, .window = handle});
        return 0;
      case WM_CLOSE:
        CloseRequested(handle);
        return 0;
      case WM_MOUSEACTIVATE:
        // A click that activates a window still counts.
        return MA_ACTIVATE;
      case WM_GETOBJECT:
        if (LRESULT object = msaa_.GetObject(hwnd, handle, wparam, lparam)) return object;
        break;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
  }

  HINSTANCE instance_;
  HWND app_ = nullptr;
  HICON own_icon_ = nullptr;
  std::unordered_map<WindowHandle, Win32Window> windows_;
  WindowHandle last_handle_ = 0;
  WindowHandle taskbar_window_ = 0;
  WindowHandle captured_ = 0;
  WindowHandle focused_ = 0;     // the window that last took the focus
  bool entry_disabled_ = false;  // the window with the taskbar entry is disabled
  bool system_box_up_ = false;   // MessageBoxA runs
  StartupShow startup_show_ = StartupShow::kNormal;
  WheelNotches wheel_;  // the wheel's deltas not yet a whole notch
  std::deque<BackendEvent> events_;
  MsaaBridge msaa_{[this](WindowHandle window) -> HWND {
    Win32Window* w = Find(window);
    return w != nullptr ? w->hwnd : nullptr;
  }};
};

}  // namespace

std::unique_ptr<Backend> CreateDefaultBackend() { return std::make_unique<Win32Backend>(); }

}  // namespace toolkit

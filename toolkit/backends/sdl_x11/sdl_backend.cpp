// SPDX-License-Identifier: MIT
// The SDL2 backend: puts the toolkit's framebuffers on screen and translates
// SDL's events into BackendEvents. Nothing else: routing, painting, modality
// and the error box are the toolkit's.
//
// Supports:
//  - Borderless windows, created hidden, that the window manager is asked
//    to let the user neither move, resize nor maximise (the Motif hints'
//    functions: minimise and close only). The window with a taskbar entry
//    carries the title and the icon (its see-through colour transparent);
//    the others skip the taskbar and stay in front of their owner
//    (SDL_SetWindowModalFor).
//  - Showing at a position, hiding, minimising, activating (raising, which a
//    window manager such as openbox needs before it focuses a second window).
//  - Presenting through the window surface, dirty rectangle only, without the
//    hidden OpenGL context SDL would otherwise make for it; at scale 1 on an
//    XRGB8888 surface the form paints straight into it (LendFrame), so there
//    is no frame of the form's own and nothing to copy.
//  - Pointer moves, presses and releases of the left, right and middle
//    buttons (clicks: the press's place in SDL's series of quick presses,
//    each within 2 pixels and SDL's 500 ms of the one before), the wheel
//    (turned round where the system flips it), and pointer capture (SDL's
//    automatic capture while a button is held, or an explicit one;
//    coordinates may then lie outside the window). The move SDL makes up,
//    clamped to the window's edge, as the pointer leaves with no button held
//    is dropped: the pointer was never there.
//  - Keys: Space, Return (and the keypad's Enter), Escape, Tab, the arrows,
//    PageUp, PageDown, Home, End; every other key arrives as Key::kOther.
//    Modifiers as ShiftState. The translation is sdl_input.h's. No
//    text: text input is stopped, and X's input method is given an empty
//    compose table rather than parsing the locale's at every start.
//  - Focus in and out, close requests of the window manager, minimise and
//    restore, expose.
//  - End of session: SIGTERM, SIGINT or SIGHUP as kEndSession, whenever it arrives
//    (see SignalGate, process_signals.h). The loss of the X display ends the
//    process at once with exit code 0 (SetXErrorHandlers).
//  - The desktop's whole-number scale (the Xft.dpi resource, read once from
//    the display when the first window is made): windows are that many times
//    their size, each framebuffer pixel a scale x scale block, and pointer
//    coordinates are divided back (rounding down, also outside the window
//    under capture); the double-click distance grows with it. At scale 1
//    nothing is converted.
//  - X11 only: without a reachable X display the constructor raises
//    platform::Exception("cannot open the display ..."), rather than SDL
//    falling back to a driver that shows nothing. Wayland desktops run the
//    program through XWayland.
//  - Screen readers: the AT-SPI bridge (atspi_bridge.h), connected only while
//    the X root window names an accessibility bus (watched from the first
//    wait on, through SDL's system events), its socket waited on beside the
//    X connection.
// Not supported, and why:
//  - Disabling windows: the toolkit drops a disabled window's input itself.
//  - A start-up show request: X11 launchers send none, so it is always
//    kNormal.
//  - The system error box: SDL's X11 message box runs in another process,
//    shows no icon and cannot be driven by tests; the toolkit draws its own.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/exception.h"
#include "toolkit/backends/default_backend.h"
#include "toolkit/backends/sdl_x11/atspi_bridge.h"
#include "toolkit/backends/sdl_x11/desktop_scale.h"
#include "toolkit/backends/sdl_x11/process_signals.h"
#include "toolkit/backends/sdl_x11/sdl_input.h"

namespace toolkit {
namespace {

// True when the SDL the program runs with (not the one it was built with) is
// MAJOR.MINOR.PATCH or newer. The program runs with SDL 2.0.14 and later.
bool RunningSdlIsAtLeast(int major, int minor, int patch) {
  SDL_version running;
  SDL_GetVersion(&running);
  return SDL_VERSIONNUM(running.major, running.minor, running.patch) >=
         SDL_VERSIONNUM(major, minor, patch);
}

// By name: SDL 2.0.22 and later know it, older ones ignore it.
constexpr char kQuitOnLastWindowCloseHint[] = "SDL_QUIT_ON_LAST_WINDOW_CLOSE";

struct SdlState {
  std::unordered_map<WindowHandle, SDL_Window*> windows;
  WindowHandle captured = 0;
};

// Why there is no display, for the console.
std::string NoDisplayMessage() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "cannot open the display: DISPLAY is not set";
  return std::string("cannot open the display \"") + display + "\"";
}

// An SDL surface of `bitmap` as an icon: its see-through colour transparent.
SDL_Surface* IconSurface(const Bitmap& bitmap) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, bitmap.Width(), bitmap.Height(), 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return nullptr;
  const std::vector<uint32_t> pixels = IconPixels(bitmap);
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::memcpy(static_cast<uint8_t*>(surface->pixels) + ptrdiff_t(y) * surface->pitch,
                pixels.data() + size_t(y) * bitmap.Width(), size_t(bitmap.Width()) * 4);
  }
  return surface;
}

class SdlBackend : public Backend {
 public:
  SdlBackend() {
    // Set before the first window: a plain window surface, no OpenGL behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click that activates a window still counts.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A double-click is the second press within 2 pixels of the first, as on
    // the desktops the skins were drawn for; SDL's 32 suits touch screens.
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "2");
    // Closing a window is the toolkit's business. An SDL older than 2.0.22
    // sends SDL_QUIT after the close request of its last window all the
    // same; that one is dropped (quit_ends_session_).
    SDL_SetHint(kQuitOnLastWindowCloseHint, "0");
    quit_ends_session_ = RunningSdlIsAtLeast(2, 0, 22);
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Before SDL_Init, so that SDL chains to them and restores them.
    SetXErrorHandlers();
    // A real X display or none: SDL's offscreen and dummy drivers show nothing.
    // Every SDL reads the driver from the environment (2.0.22 and later as
    // the fallback of their hint, which nothing sets).
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // Terminate signals are the SignalGate's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The program takes keys, never text (text input stops right after
    // SDL_Init), so the compose table of X's input method, which turns key
    // sequences into characters, has nothing to do: given an empty one, Xlib
    // does not parse the locale's (thousands of lines, most of SDL's start).
    setenv("XCOMPOSEFILE", "/dev/null", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw platform::Exception(NoDisplayMessage());
    SDL_StopTextInput();
  }
  ~SdlBackend() override {
    for (auto& [handle, window] : state_.windows) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  WindowHandle CreateWindow(const WindowOptions& wanted) override {
    SDL_Window* window = NewWindow(wanted);
    if (display_ == nullptr && LearnDisplay(window) && scale_ > 1) {
      // Made before the scale was known: made again at its size on screen,
      // which costs less than resizing and moving it.
      SDL_DestroyWindow(window);
      window = NewWindow(wanted);
    }
    WindowHandle handle = SDL_GetWindowID(window);
    state_.windows[handle] = window;
    if (wanted.icon != nullptr && !wanted.icon->Empty()) {
      if (SDL_Surface* icon = IconSurface(*wanted.icon)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
      }
    }
    if (SDL_Window* owner = Find(wanted.owner)) SDL_SetWindowModalFor(window, owner);
    OfferOnlyMinimizeAndClose(window);
    return handle;
  }

  void DestroyWindow(WindowHandle window) override {
    if (SDL_Window* w = Find(window)) {
      SDL_DestroyWindow(w);
      state_.windows.erase(window);
      if (state_.captured == window) ReleasePointer();
    }
  }

  void SetTitle(WindowHandle window, const std::string& title) override {
    if (SDL_Window* w = Find(window)) SDL_SetWindowTitle(w, title.c_str());
  }

  void ShowWindow(WindowHandle window, Point screen_pos, bool activate) override {
    SDL_Window* w = Find(window);
    if (w == nullptr) return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(w, &x, &y);
    if (x != screen_pos.x || y != screen_pos.y)
      SDL_SetWindowPosition(w, screen_pos.x, screen_pos.y);
    SDL_ShowWindow(w);
    if (activate) SDL_RaiseWindow(w);
  }

  void HideWindow(WindowHandle window) override {
    if (SDL_Window* w = Find(window)) SDL_HideWindow(w);
  }

  void Minimize(WindowHandle window) override {
    if (SDL_Window* w = Find(window)) SDL_MinimizeWindow(w);
  }

  void Activate(WindowHandle window) override {
    if (SDL_Window* w = Find(window)) SDL_RaiseWindow(w);
  }

  void SetEnabled(WindowHandle, bool) override {}

  void Present(WindowHandle window, const Bitmap& frame, const Rect& dirty) override {
    SDL_Window* w = Find(window);
    if (w == nullptr) return;
    SDL_Surface* surface = SDL_GetWindowSurface(w);
    if (surface == nullptr) return;
    const int s = scale_;
    Rect area = dirty.Intersect(Rect{0, 0, frame.Width(), frame.Height()})
                    .Intersect(Rect{0, 0, surface->w / s, surface->h / s});
    if (area.Empty()) return;
    uint8_t* to = static_cast<uint8_t*>(surface->pixels) +
                  ptrdiff_t(area.top) * s * surface->pitch +
                  ptrdiff_t(area.left) * s * surface->format->BytesPerPixel;
    if (s == 1 && frame.Pixels() == surface->pixels) {
      // Painted in place (LendFrame): nothing to copy.
    } else if (s == 1) {
      // A row copy where the surface is XRGB8888 too, as on 24-bit X visuals.
      SDL_ConvertPixels(area.width, area.height, SDL_PIXELFORMAT_RGB888,
                        frame.Row(area.top) + area.left, frame.Width() * int(sizeof(Color)),
                        surface->format->format, to, surface->pitch);
    } else {
      // Each row widened s times, converted once, then copied to the s-1
      // rows below it.
      const int width = area.width * s;
      wide_row_.resize(size_t(width));
      const size_t bytes = size_t(width) * surface->format->BytesPerPixel;
      for (int y = area.top; y < area.Bottom(); ++y, to += ptrdiff_t(s) * surface->pitch) {
        const Color* from = frame.Row(y) + area.left;
        for (int x = 0; x < area.width; ++x) std::fill_n(&wide_row_[size_t(x) * s], s, from[x]);
        SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_RGB888, wide_row_.data(),
                          width * int(sizeof(Color)), surface->format->format, to, surface->pitch);
        for (int k = 1; k < s; ++k) std::memcpy(to + ptrdiff_t(k) * surface->pitch, to, bytes);
      }
    }
    SDL_Rect rect{area.left * s, area.top * s, area.width * s, area.height * s};
    SDL_UpdateWindowSurfaceRects(w, &rect, 1);
  }

  // The window surface itself, where one frame pixel is one surface pixel in
  // the same format and its rows lie end to end.
  Color* LendFrame(WindowHandle window, Size size) override {
    SDL_Window* w = Find(window);
    if (w == nullptr || scale_ != 1) return nullptr;
    SDL_Surface* surface = SDL_GetWindowSurface(w);
    if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_RGB888 ||
        surface->w != size.width || surface->h != size.height ||
        surface->pitch != size.width * int(sizeof(Color))) {
      return nullptr;
    }
    return static_cast<Color*>(surface->pixels);
  }

  void CapturePointer(WindowHandle window) override {
    state_.captured = window;
    SDL_CaptureMouse(SDL_TRUE);
  }

  void ReleasePointer() override {
    state_.captured = 0;
    SDL_CaptureMouse(SDL_FALSE);
  }

  Size ScreenSize() override {
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_GetDisplayBounds(0, &bounds);
    return Size{bounds.w, bounds.h};
  }

  int PixelScale() override { return scale_; }

  StartupShow StartupShowRequest() override { return StartupShow::kNormal; }

  BackendEvent WaitEvent() override {
    BackendEvent event;
    for (;;) {
      if (PeekEvent(&event)) return event;
      // SDL's queue is empty and the X connection read dry; requests still
      // buffered go out, and replies read meanwhile may have queued events.
      if (display_ != nullptr && XEventsQueued(display_, QueuedAfterFlush) > 0) continue;
      const int bus = atspi_.BeforeWait(display_);
      if (!root_events_ && atspi_.WatchesRootWindow()) {
        // The root window's property changes reach TakeXEvent as SDL's
        // system events; until the bridge asks for them SDL makes none.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        root_events_ = true;
      }
      if (PeekEvent(&event)) return event;
      signals_.Wait(display_ != nullptr ? ConnectionNumber(display_) : -1, bus);
    }
  }

  bool PeekEvent(BackendEvent* event) override {
    if (signals_.Take()) {
      *event = BackendEvent{.type = BackendEvent::Type::kEndSession};
      return true;
    }
    if (atspi_.TakeAction(event)) return true;
    SDL_Event sdl_event;
    while (SDL_PollEvent(&sdl_event)) {
      if (auto translated = Translate(sdl_event)) {
        *event = *translated;
        return true;
      }
    }
    return false;
  }

  bool ShowSystemErrorBox(WindowHandle, const std::string&, const std::string&) override {
    return false;
  }

  void ServeAccessibility(AccessibleTree* tree) override { atspi_.Serve(tree); }

 private:
  SDL_Window* Find(WindowHandle window) const {
    auto it = state_.windows.find(window);
    return it == state_.windows.end() ? nullptr : it->second;
  }

  // A hidden window of the wanted size times the scale.
  SDL_Window* NewWindow(const WindowOptions& wanted) const {
    uint32_t flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (!wanted.taskbar_entry) flags |= SDL_WINDOW_SKIP_TASKBAR;
    // Centred, where forms are first shown: a move before showing waits for
    // the window manager (10 to 30 ms on X11).
    SDL_Window* window =
        SDL_CreateWindow(wanted.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         wanted.client.width * scale_, wanted.client.height * scale_, flags);
    if (window == nullptr) throw platform::Exception(SDL_GetError());
    return window;
  }

  // Asks the window manager to let the user neither move nor resize the
  // window, nor maximise it: of the Motif hints' functions only minimise and
  // close, with no decorations as SDL asks for a borderless window (whose
  // own hints name the decorations alone). Set before the window is first
  // shown; SDL writes the hints again only when told to change the border.
  void OfferOnlyMinimizeAndClose(SDL_Window* window) const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (display_ == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
      return;
    }
    constexpr long kHintsFunctions = 1L << 0, kHintsDecorations = 1L << 1;
    constexpr long kFunctionMinimize = 1L << 3, kFunctionClose = 1L << 5;
    // Flags, functions, decorations, input mode, status.
    long hints[5] = {kHintsFunctions | kHintsDecorations, kFunctionMinimize | kFunctionClose, 0, 0,
                     0};
    const Atom motif_hints = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display_, info.info.x11.window, motif_hints, motif_hints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
  }

  // Takes SDL's X connection from `window`, and with it the desktop's scale;
  // false where SDL does not tell it.
  bool LearnDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display_ = info.info.x11.display;
    scale_ = DesktopScaleFromResources(XResourceManagerString(display_));
    if (scale_ > 1) {
      const std::string radius = std::to_string(2 * scale_);
      SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, radius.c_str());
    }
    return true;
  }

  // A pointer event for `window_id` at (x, y), handed to the captured window
  // in its own coordinates while a capture is held.
  std::optional<BackendEvent> Pointer(BackendEvent::Type type, uint32_t window_id, int x, int y) {
    WindowHandle target = state_.captured != 0 ? state_.captured : window_id;
    SDL_Window* to = Find(target);
    if (to == nullptr) return std::nullopt;
    if (target != window_id) {
      int from_x = 0, from_y = 0, to_x = 0, to_y = 0;
      if (SDL_Window* from = Find(window_id)) {
        SDL_GetWindowPosition(from, &from_x, &from_y);
      } else {
        SDL_GetGlobalMouseState(&x, &y);
      }
      SDL_GetWindowPosition(to, &to_x, &to_y);
      x += from_x - to_x;
      y += from_y - to_y;
    }
    return BackendEvent{
        .type = type, .window = target, .x = FloorDiv(x, scale_), .y = FloorDiv(y, scale_)};
  }

  std::optional<BackendEvent> WindowEvent(const SDL_WindowEvent& e) {
    using Type = BackendEvent::Type;
    Type type;
    switch (e.event) {
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        type = Type::kFocusIn;
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        type = Type::kFocusOut;
        break;
      case SDL_WINDOWEVENT_CLOSE:
        type = Type::kCloseRequest;
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
        type = Type::kMinimized;
        break;
      case SDL_WINDOWEVENT_RESTORED:
        type = Type::kRestored;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        type = Type::kExposed;
        break;
      default:
        return std::nullopt;
    }
    if (Find(e.windowID) == nullptr) return std::nullopt;
    return BackendEvent{.type = type, .window = e.windowID};
  }

  // The one event switch: SDL's event as the toolkit's, or none.
  std::optional<BackendEvent> Translate(const SDL_Event& event) {
    using Type = BackendEvent::Type;
    std::optional<BackendEvent> out;
    switch (event.type) {
      case SDL_MOUSEMOTION: {
        const SDL_MouseMotionEvent& e = event.motion;
        pointer_ = Point{e.x, e.y};
        SDL_Event next;
        if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
            IsMoveClampedAtLeaving(event, next)) {
          break;
        }
        out = Pointer(Type::kMouseMove, e.windowID, e.x, e.y);
        if (out) out->shift = ModifiersOfSdl(SDL_GetModState()) | ButtonsOfSdl(e.state);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const SDL_MouseButtonEvent& e = event.button;
        std::optional<MouseButton> button = ButtonOfSdl(e.button);
        if (!button) break;
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        pointer_ = Point{e.x, e.y};
        out = Pointer(down ? Type::kMouseDown : Type::kMouseUp, e.windowID, e.x, e.y);
        if (!out) break;
        out->button = *button;
        if (down) out->clicks = e.clicks;
        out->shift =
            ModifiersOfSdl(SDL_GetModState()) | ButtonsOfSdl(SDL_GetMouseState(nullptr, nullptr));
        break;
      }
      case SDL_MOUSEWHEEL: {
        const SDL_MouseWheelEvent& e = event.wheel;
        // Where the pointer was when the wheel turned: SDL moves it only with
        // a motion event, and those came in order before this one. (SDL 2.26
        // and later also tell it in the event.)
        out = Pointer(Type::kMouseWheel, e.windowID, pointer_.x, pointer_.y);
        if (!out) break;
        out->wheel = WheelNotchesOfSdl(e);
        out->shift = ModifiersOfSdl(SDL_GetModState());
        break;
      }
      case SDL_KEYDOWN: {
        const SDL_KeyboardEvent& e = event.key;
        if (Find(e.windowID) == nullptr) break;
        out = BackendEvent{.type = Type::kKeyDown, .window = e.windowID};
        out->key = KeyOfSdl(e.keysym.sym);
        out->shift = ModifiersOfSdl(e.keysym.mod);
        break;
      }
      case SDL_WINDOWEVENT:
        out = WindowEvent(event.window);
        break;
      case SDL_SYSWMEVENT:
        if (event.syswm.msg != nullptr && event.syswm.msg->subsystem == SDL_SYSWM_X11)
          atspi_.TakeXEvent(event.syswm.msg->msg.x11.event);
        break;
      case SDL_QUIT:
        // On X11 with no signal handlers, an SDL older than 2.0.22 sends it
        // only after a close request of its last window, which the toolkit
        // has been given as that (kCloseRequest).
        if (!quit_ends_session_) break;
        [[fallthrough]];
      case SDL_APP_TERMINATING:
        out = BackendEvent{.type = Type::kEndSession};
        break;
      default:
        break;
    }
    return out;
  }

  SignalGate signals_;  // before SDL_Init, so that SDL's threads keep the signals blocked
  SdlState state_;
  Display* display_ = nullptr;     // SDL's X connection, once a window has told it
  int scale_ = 1;                  // the desktop's, learnt with display_
  bool quit_ends_session_ = true;  // false where SDL sends SDL_QUIT on a close
  Point pointer_{0, 0};            // where SDL's last pointer event put it, in that window
  std::vector<Color> wide_row_;    // one row of a scaled Present
  AtspiService atspi_;             // screen readers, where the accessibility bus is
  bool root_events_ = false;       // SDL's system events asked for, for atspi_
};

}  // namespace

std::unique_ptr<Backend> CreateDefaultBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace toolkit

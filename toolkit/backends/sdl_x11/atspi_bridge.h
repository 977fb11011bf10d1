// SPDX-License-Identifier: MIT
// The program's accessible tree (toolkit/accessibility.h) on the AT-SPI 2
// accessibility bus, which Orca and other Linux screen readers read: each
// object of the tree an object path of the connection, answering the
// Accessible, Application, Action and Component interfaces and their
// properties, and the tree's events as AT-SPI's event signals. Messages are
// built and read with libdbus (loaded only when the bridge connects); the
// bridge has no thread and no timer: the backend waits on its socket beside
// the X connection and lets it read what came (Dispatch). An action asked
// for is answered at once and handed to the backend as a BackendEvent, which
// the program's loop runs like any input.
#ifndef KELINI_TOOLKIT_BACKENDS_SDL_X11_ATSPI_BRIDGE_H_
#define KELINI_TOOLKIT_BACKENDS_SDL_X11_ATSPI_BRIDGE_H_

#include <X11/Xlib.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "toolkit/accessibility.h"
#include "toolkit/backend.h"

namespace toolkit {

// The accessibility bus's address, as the X root window's AT_SPI_BUS
// property (`atom`) tells it (set by the bus's launcher while it runs);
// empty when there is none. One round trip to the X server; nothing else is
// loaded or asked.
std::string AccessibilityBusAddress(Display* display, Atom atom);

// Where the display names none (a Wayland desktop's XWayland, whose root
// window the bus's launcher may never see): the address as the session
// bus's launcher (org.a11y.Bus) tells it, but only when it says a screen
// reader wants it (org.a11y.Status IsEnabled or ScreenReaderEnabled); empty
// otherwise, with no session bus, or without libdbus. Loads libdbus (on
// Debian already in the process, through SDL's sound library), connects to
// the session bus for the two questions, never starts the launcher, and
// keeps nothing.
std::string AccessibilityBusAddressFromSession();

class AtspiBridge : public AccessibleListener {
 public:
  using PostAction = std::function<void(const BackendEvent&)>;

  // Connects to the bus at `address` and puts the application in the
  // desktop's tree; null when libdbus or the bus cannot be had.
  static std::unique_ptr<AtspiBridge> Connect(const std::string& address, AccessibleTree& tree,
                                              PostAction post);
  ~AtspiBridge() override;

  // The connection's socket, to wait on for reading.
  int Fd() const { return fd_; }
  // Writes what is queued to go out, reads what arrived and answers it;
  // never waits. Called before every wait. False once the bus has gone (the
  // bridge is then of no more use).
  bool Dispatch();

  void Notify(const AccessibleEvent& event) override;

  struct Impl;

 private:
  explicit AtspiBridge(std::unique_ptr<Impl> impl, int fd);
  std::unique_ptr<Impl> impl_;
  int fd_;
};

// What the SDL backend keeps for the bridge: the tree it is given, the
// bridge while there is a bus, and the actions asked for. The bus may come
// and go while the program runs (a screen reader started or ended later):
// the X root window's AT_SPI_BUS property is watched, and the bridge joins
// the bus it names, or leaves when it goes.
class AtspiService {
 public:
  // The application's tree, or null once it is going (the bridge ends).
  void Serve(AccessibleTree* tree);
  // Called before each wait for input. The first time with a display it
  // asks for the root window's property changes (the backend then hands
  // them to TakeXEvent) and looks for the accessibility bus (the display's,
  // else the session's when enabled), connecting where there is one; later
  // it looks again when the display's property changed. Then it answers
  // what came. The socket to wait on as well, or -1.
  int BeforeWait(Display* display);
  // True once the root window's property changes are asked for.
  bool WatchesRootWindow() const { return bus_atom_ != None; }
  // An X event of SDL's connection; notes a change of AT_SPI_BUS.
  void TakeXEvent(const XEvent& event);
  // An action asked for, first come first served.
  bool TakeAction(BackendEvent* event);

 private:
  // Joins the bus the display names now (or the session's, at the first
  // look), leaves the one it named before.
  void Look(Display* display, bool first);

  AccessibleTree* tree_ = nullptr;
  std::unique_ptr<AtspiBridge> bridge_;
  Window root_ = None;
  Atom bus_atom_ = None;              // AT_SPI_BUS, once the root is watched
  bool bus_changed_ = false;          // since the last look
  std::string display_address_;       // what the display named at the last look
  bool bridge_from_display_ = false;  // false: the session's launcher named it
  std::deque<BackendEvent> actions_;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_BACKENDS_SDL_X11_ATSPI_BRIDGE_H_

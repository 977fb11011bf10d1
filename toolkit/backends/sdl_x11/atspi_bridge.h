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
// property tells it (set by the bus's launcher while a desktop session
// with assistive technology support runs); empty when there is none. One
// or two round trips to the X server; nothing else is loaded or asked.
std::string AccessibilityBusAddress(Display* display);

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
// bridge once the bus was found, and the actions asked for.
class AtspiService {
 public:
  // The application's tree, or null once it is going (the bridge ends).
  void Serve(AccessibleTree* tree);
  // Called before each wait for input. The first time with a display it
  // looks for the accessibility bus (the display's, else the session's when
  // enabled) and connects where there is one; then it answers what came.
  // The socket to wait on as well, or -1.
  int BeforeWait(Display* display);
  // An action asked for, first come first served.
  bool TakeAction(BackendEvent* event);

 private:
  AccessibleTree* tree_ = nullptr;
  std::unique_ptr<AtspiBridge> bridge_;
  bool looked_ = false;
  std::deque<BackendEvent> actions_;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_BACKENDS_SDL_X11_ATSPI_BRIDGE_H_

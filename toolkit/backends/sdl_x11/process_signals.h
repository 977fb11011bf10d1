// SPDX-License-Identifier: MIT
// What ends the process from outside while the SDL backend runs: the
// terminate signals, taken through SignalGate, and X's error handlers.
#ifndef KELINI_TOOLKIT_BACKENDS_SDL_X11_PROCESS_SIGNALS_H_
#define KELINI_TOOLKIT_BACKENDS_SDL_X11_PROCESS_SIGNALS_H_

#include <signal.h>

namespace toolkit {

// The terminate signals (SIGTERM, SIGINT, SIGHUP), taken by the program
// itself rather than by SDL, whose handler only sets a flag that its wait on
// the X connection never sees. The signals stay blocked except inside the one
// wait (ppoll), so one that comes while the program is busy stays pending
// until it is taken here. A signal the launcher left ignored stays ignored.
// Blocked from construction to the end of the process, so that one arriving
// during shutdown does not end the program with another code. A program that
// took them itself (platform::TakeEndRequests) ends on one that comes outside
// this wait there, at once, and on one inside it here, through the loop.
class SignalGate {
 public:
  SignalGate();
  SignalGate(const SignalGate&) = delete;
  SignalGate& operator=(const SignalGate&) = delete;

  // True, once for each, when a terminate signal has come.
  bool Take();

  // Sleeps until `fd` or `other_fd` (none when negative) is readable or a
  // signal comes.
  void Wait(int fd, int other_fd = -1) const;

 private:
  sigset_t taken_;
  sigset_t wait_mask_;  // the mask inside the wait: the taken ones let through
};

// Makes the loss of the X display end the process at once with exit code 0,
// and a protocol error drop its request, instead of Xlib's exit(1).
void SetXErrorHandlers();

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_BACKENDS_SDL_X11_PROCESS_SIGNALS_H_

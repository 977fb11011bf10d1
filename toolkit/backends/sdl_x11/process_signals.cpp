// SPDX-License-Identifier: MIT
#include "toolkit/backends/sdl_x11/process_signals.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>

namespace toolkit {
namespace {

// Xlib ends the process with exit(1) when a display connection is lost, after
// this handler; SDL's own connections (it holds a second one for waking its
// wait) cannot be told otherwise, and SDL would spin on the dead one. So the
// program ends here, at once and with code 0, as at the end of a session:
// nothing is left to show, and nothing is pending to be saved, because every
// file step runs to its end before the next display request.
int OnDisplayLost(Display*) {
  std::fflush(nullptr);
  _exit(0);
}

// Xlib's default answer to a protocol error is exit(1). The errors that reach
// here are races, such as SDL's wake-up message to a window destroyed a
// moment before on SDL's other connection; the request is dropped, the
// program goes on.
int OnProtocolError(Display*, XErrorEvent*) { return 0; }

volatile sig_atomic_t terminate_requested = 0;

void OnTerminate(int) { terminate_requested = 1; }

// The signals that end the session: SIGTERM, SIGINT, and SIGHUP (the terminal
// the program was started from closed).
constexpr int kTerminateSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

SignalGate::SignalGate() {
  sigemptyset(&taken_);
  for (int signal : kTerminateSignals) {
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    if (old.sa_handler != SIG_IGN) sigaddset(&taken_, signal);
  }
  sigprocmask(SIG_BLOCK, &taken_, &wait_mask_);
  for (int signal : kTerminateSignals) sigdelset(&wait_mask_, signal);
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  for (int signal : kTerminateSignals) {
    if (sigismember(&taken_, signal)) sigaction(signal, &action, nullptr);
  }
}

bool SignalGate::Take() {
  if (terminate_requested) {
    terminate_requested = 0;
    return true;
  }
  const timespec now{0, 0};
  return sigtimedwait(&taken_, nullptr, &now) > 0;
}

void SignalGate::Wait(int fd, int other_fd) const {
  pollfd poll_fds[2];
  nfds_t count = 0;
  for (int each : {fd, other_fd}) {
    if (each >= 0) poll_fds[count++] = pollfd{each, POLLIN, 0};
  }
  ppoll(poll_fds, count, nullptr, &wait_mask_);
}

void SetXErrorHandlers() {
  XSetIOErrorHandler(OnDisplayLost);
  XSetErrorHandler(OnProtocolError);
}

}  // namespace toolkit

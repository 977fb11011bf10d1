// SPDX-License-Identifier: MIT
// The signal mask a helper thread is started with, so that every signal stays
// with the program's own thread, which may be asleep waiting for one.
#ifndef KELINI_TOOLKIT_FONTS_SIGNALS_BLOCKED_H_
#define KELINI_TOOLKIT_FONTS_SIGNALS_BLOCKED_H_

#include <pthread.h>
#include <signal.h>

namespace toolkit {

// Blocks every signal in the calling thread for its lifetime; a thread
// started meanwhile keeps them blocked for good.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_FONTS_SIGNALS_BLOCKED_H_

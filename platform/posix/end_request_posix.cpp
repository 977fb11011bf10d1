// SPDX-License-Identifier: MIT
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <iterator>

#include "platform/end_request.h"

namespace platform {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

void EndAtOnce(int) { _exit(0); }

}  // namespace

struct EndRequestsEndAtOnce::Saved {
  struct sigaction actions[std::size(kEndSignals)];
  bool replaced[std::size(kEndSignals)];
  sigset_t mask;
};

EndRequestsEndAtOnce::EndRequestsEndAtOnce() : saved_(std::make_unique<Saved>()) {
  struct sigaction end {};
  end.sa_handler = EndAtOnce;
  sigemptyset(&end.sa_mask);
  sigset_t let_through;
  sigemptyset(&let_through);
  for (size_t i = 0; i < std::size(kEndSignals); ++i) {
    sigaction(kEndSignals[i], nullptr, &saved_->actions[i]);
    saved_->replaced[i] = saved_->actions[i].sa_handler != SIG_IGN;
    if (!saved_->replaced[i]) continue;
    sigaction(kEndSignals[i], &end, nullptr);
    sigaddset(&let_through, kEndSignals[i]);
  }
  // One already waiting is delivered here, and ends the program.
  pthread_sigmask(SIG_UNBLOCK, &let_through, &saved_->mask);
}

EndRequestsEndAtOnce::~EndRequestsEndAtOnce() {
  // Blocked again first, so that one arriving now waits for the old handler.
  pthread_sigmask(SIG_SETMASK, &saved_->mask, nullptr);
  for (size_t i = 0; i < std::size(kEndSignals); ++i) {
    if (saved_->replaced[i]) sigaction(kEndSignals[i], &saved_->actions[i], nullptr);
  }
}

}  // namespace platform

// SPDX-License-Identifier: MIT
// The end requests' own thread. Every thread keeps the signals blocked; this
// one waits for them (sigwaitinfo) and ends the process with _exit(0), which
// makes the system end every other thread too, also one that waits on a
// page of a folder that stopped answering: a kill ends such a wait, whereas
// a handled signal on that thread would wait with it. The process ends only
// between saves: a save holds a request until it is done (EndRequestsWait).
#include "platform/posix/end_request_posix.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "platform/end_request.h"

namespace platform {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Set by HoldEndRequests, which may run before any constructor: plain data,
// zero before the program starts.
bool held = false;
sigset_t end_signals;  // the end signals the launcher did not leave ignored
pthread_t end_thread;
volatile sig_atomic_t end_thread_runs = 0;

// What the thread shares with the saves. Never destroyed: the thread may
// still use it while the process ends.
struct Waits {
  std::mutex mutex;
  std::condition_variable none_left;
  int living = 0;  // EndRequestsWaits
};

Waits& TheWaits() {
  static Waits* waits = new Waits;
  return *waits;
}

void* TakeRequests(void*) {
  Waits& waits = TheWaits();
  for (;;) {
    if (sigwaitinfo(&end_signals, nullptr) < 0) continue;  // interrupted
    std::unique_lock<std::mutex> lock(waits.mutex);
    waits.none_left.wait(lock, [&waits] { return waits.living == 0; });
    _exit(0);
  }
}

// Runs only on a thread that let a signal through (the desktop loop's wait,
// or a thread a library started with a mask of its own): the signal goes on
// to the end requests' thread, which takes it even while it is blocked there.
void PassOn(int signal) {
  if (!end_thread_runs) _exit(0);
  pthread_kill(end_thread, signal);
}

}  // namespace

namespace posix {

void HoldEndRequests() {
  if (held) return;
  held = true;
  sigemptyset(&end_signals);
  for (int signal : kEndSignals) {
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    if (old.sa_handler != SIG_IGN) sigaddset(&end_signals, signal);
  }
  // One already waiting stays for the thread to take. (The process's mask:
  // at the first instruction its only thread's.)
  sigprocmask(SIG_BLOCK, &end_signals, nullptr);
  struct sigaction pass_on {};
  pass_on.sa_handler = PassOn;
  sigemptyset(&pass_on.sa_mask);
  for (int signal : kEndSignals) {
    if (sigismember(&end_signals, signal)) sigaction(signal, &pass_on, nullptr);
  }
}

}  // namespace posix

void TakeEndRequests() {
  if (end_thread_runs) return;
  posix::HoldEndRequests();
  TheWaits();
  // Blocked here, so that it and every thread started later inherit the mask.
  pthread_sigmask(SIG_BLOCK, &end_signals, nullptr);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  if (pthread_create(&end_thread, &attributes, TakeRequests, nullptr) == 0) end_thread_runs = 1;
  pthread_attr_destroy(&attributes);
  // Without a thread for them, a request still ends the program where a thread lets it through
  // (PassOn), as at the start.
}

EndRequestsWait::EndRequestsWait() {
  Waits& waits = TheWaits();
  std::lock_guard<std::mutex> lock(waits.mutex);
  ++waits.living;
}

EndRequestsWait::~EndRequestsWait() {
  Waits& waits = TheWaits();
  std::lock_guard<std::mutex> lock(waits.mutex);
  if (--waits.living == 0) waits.none_left.notify_all();
}

}  // namespace platform

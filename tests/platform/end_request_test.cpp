// SPDX-License-Identifier: MIT
// Requests to end the program during steps that write nothing: SIGTERM,
// SIGINT and SIGHUP end it at once with exit code 0, also while a read waits
// for ever and while the program otherwise keeps them blocked; afterwards
// they are handled as before.
#include "platform/end_request.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "gtest/gtest.h"

namespace {

volatile sig_atomic_t taken_by_the_old_handler = 0;
void OldHandler(int) { taken_by_the_old_handler = 1; }

// As the desktop backend does: the signal blocked, a handler of its own.
void BlockWithAHandler(int signal) {
  struct sigaction action {};
  action.sa_handler = OldHandler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

// Runs `child` in a child process, sends it `signal` once it says it is
// ready (and a moment more, for it to be inside its read), and gives its
// exit code; -1 when it had to be killed after 10 s.
int ExitCodeAfterSignal(int signal, const std::function<void(int ready)>& child) {
  int ready[2];
  if (::pipe(ready) != 0) return -2;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    child(ready[1]);
    _exit(3);
  }
  ::close(ready[1]);
  char byte;
  if (::read(ready[0], &byte, 1) == 1) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(pid, signal);
  }
  ::close(ready[0]);
  int status = 0;
  for (int waited_ms = 0; ::waitpid(pid, &status, WNOHANG) == 0; waited_ms += 10) {
    if (waited_ms >= 10000) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

TEST(EndRequestTest, EndsTheProgramWithZeroInsideAReadThatWaits) {
  for (int signal : kSignals) {
    SCOPED_TRACE(strsignal(signal));
    const int code = ExitCodeAfterSignal(signal, [signal](int ready) {
      BlockWithAHandler(signal);
      int never[2];
      if (::pipe(never) != 0) _exit(4);
      platform::EndRequestsEndAtOnce end_requests;
      (void)!::write(ready, "r", 1);
      char byte;
      (void)!::read(never[0], &byte, 1);  // waits for ever: nothing writes
      _exit(5);
    });
    EXPECT_EQ(code, 0);
  }
}

TEST(EndRequestTest, ARequestThatCameBeforeEndsTheProgramAtTheStart) {
  for (int signal : kSignals) {
    SCOPED_TRACE(strsignal(signal));
    const int code = ExitCodeAfterSignal(signal, [signal](int ready) {
      BlockWithAHandler(signal);
      (void)!::write(ready, "r", 1);
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, signal);
      int pending = 0;
      while (!pending) {
        sigset_t now;
        sigpending(&now);
        pending = sigismember(&now, signal);
      }
      platform::EndRequestsEndAtOnce end_requests;
      _exit(5);
    });
    EXPECT_EQ(code, 0);
  }
}

// After the steps, a request waits for the program's own handler again, and
// one the launcher left ignored was never taken.
TEST(EndRequestTest, AfterwardsRequestsAreHandledAsBefore) {
  for (int signal : kSignals) {
    SCOPED_TRACE(strsignal(signal));
    const int code = ExitCodeAfterSignal(signal, [signal](int ready) {
      BlockWithAHandler(signal);
      { platform::EndRequestsEndAtOnce end_requests; }
      (void)!::write(ready, "r", 1);
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, signal);
      int taken = 0;
      sigwait(&set, &taken);  // still blocked: it waits here to be taken
      if (taken != signal) _exit(6);
      sigprocmask(SIG_UNBLOCK, &set, nullptr);
      ::raise(signal);
      _exit(taken_by_the_old_handler ? 7 : 8);
    });
    EXPECT_EQ(code, 7);
    const int ignored = ExitCodeAfterSignal(signal, [signal](int ready) {
      ::signal(signal, SIG_IGN);
      platform::EndRequestsEndAtOnce end_requests;
      ::raise(signal);
      (void)!::write(ready, "r", 1);
      _exit(9);
    });
    EXPECT_EQ(ignored, 9);
  }
}

}  // namespace

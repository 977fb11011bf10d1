// SPDX-License-Identifier: MIT
// Requests to end the program: once taken, SIGTERM, SIGINT and SIGHUP end it
// at once with exit code 0, also one that came before, also while a thread
// waits where only a kill can end its wait, and after a save that was under
// way when it came; one the launcher left ignored stays ignored.
#include "platform/end_request.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "gtest/gtest.h"

namespace {

struct Ending {
  int code;            // the exit code; 128 + N for signal N; -1 when it had to be killed
  std::string report;  // what the child wrote on its report
};

// Runs `child` in a child process of a process group of its own, sends it
// `signal` once it says it is ready (and a moment more, for it to be inside
// its wait), and gives how it ended, within 10 s.
Ending EndingAfterSignal(int signal, const std::function<void(int ready, int report)>& child) {
  int ready[2], report[2];
  if (::pipe(ready) != 0 || ::pipe(report) != 0) return {-2, ""};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::close(ready[0]);
    ::close(report[0]);
    child(ready[1], report[1]);
    _exit(3);
  }
  ::close(ready[1]);
  ::close(report[1]);
  char byte;
  if (::read(ready[0], &byte, 1) == 1) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(pid, signal);
  }
  ::close(ready[0]);
  int status = 0;
  Ending ending{0, ""};
  for (int waited_ms = 0; ::waitpid(pid, &status, WNOHANG) == 0; waited_ms += 10) {
    if (waited_ms >= 10000) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ending.code = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(-pid, SIGKILL);  // what the child left behind
  if (ending.code == 0) {
    ending.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  ::fcntl(report[0], F_SETFL, O_NONBLOCK);
  char buf[64];
  for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) ending.report.append(buf, n);
  ::close(report[0]);
  return ending;
}

void Say(int fd, const char* text) {
  (void)!::write(fd, text, std::char_traits<char>::length(text));
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

TEST(EndRequestTest, EndsTheProgramWithZeroInsideAReadThatWaits) {
  for (int signal : kSignals) {
    SCOPED_TRACE(strsignal(signal));
    const Ending ending = EndingAfterSignal(signal, [](int ready, int) {
      int never[2];
      if (::pipe(never) != 0) _exit(4);
      platform::TakeEndRequests();
      Say(ready, "r");
      char byte;
      (void)!::read(never[0], &byte, 1);  // waits for ever: nothing writes
      _exit(5);
    });
    EXPECT_EQ(ending.code, 0);
  }
}

// A wait that only a kill ends, as a read of a folder whose file system
// stopped answering waits on its page: vfork's wait for a child that neither
// ends nor starts a program. A signal handled on the waiting thread would
// wait with it.
TEST(EndRequestTest, EndsTheProgramWithZeroInsideAWaitOnlyAKillEnds) {
  for (int signal : kSignals) {
    SCOPED_TRACE(strsignal(signal));
    const Ending ending = EndingAfterSignal(signal, [](int ready, int) {
      platform::TakeEndRequests();
      Say(ready, "r");
      if (::vfork() == 0) {
        const timespec a_while{30, 0};
        ::nanosleep(&a_while, nullptr);
        _exit(0);
      }
      _exit(5);
    });
    EXPECT_EQ(ending.code, 0);
  }
}

TEST(EndRequestTest, ARequestThatCameBeforeEndsTheProgramAtTheStart) {
  for (int signal : kSignals) {
    SCOPED_TRACE(strsignal(signal));
    const Ending ending = EndingAfterSignal(signal, [signal](int ready, int) {
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, signal);
      sigprocmask(SIG_BLOCK, &set, nullptr);
      Say(ready, "r");
      int pending = 0;
      while (!pending) {
        sigset_t now;
        sigpending(&now);
        pending = sigismember(&now, signal);
      }
      platform::TakeEndRequests();
      const timespec a_while{5, 0};
      ::nanosleep(&a_while, nullptr);
      _exit(5);
    });
    EXPECT_EQ(ending.code, 0);
  }
}

// A request during a save waits for its end, then ends the program; so does
// one during two nested ones, until the outer one ends.
TEST(EndRequestTest, ARequestDuringASaveEndsTheProgramAfterIt) {
  for (int signal : kSignals) {
    SCOPED_TRACE(strsignal(signal));
    const Ending ending = EndingAfterSignal(signal, [](int ready, int report) {
      platform::TakeEndRequests();
      {
        platform::EndRequestsWait save;
        {
          platform::EndRequestsWait inner;
          Say(ready, "r");
          std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the request comes
          Say(report, "inner ");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Say(report, "saved");
      }
      const timespec a_while{5, 0};
      ::nanosleep(&a_while, nullptr);
      _exit(5);
    });
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(ending.report, "inner saved");
  }
}

// A thread that lets the requests through, as a wait of the desktop's loop
// does, or one a library starts with a mask of its own, passes them on.
TEST(EndRequestTest, AThreadThatLetsTheRequestsThroughPassesThemOn) {
  for (int signal : kSignals) {
    SCOPED_TRACE(strsignal(signal));
    const Ending ending = EndingAfterSignal(signal, [](int ready, int) {
      platform::TakeEndRequests();
      Say(ready, "r");
      sigset_t none;
      sigemptyset(&none);
      sigsuspend(&none);  // lets every signal through, and runs the handler of one
      const timespec a_while{5, 0};
      ::nanosleep(&a_while, nullptr);  // and goes on
      _exit(6);
    });
    EXPECT_EQ(ending.code, 0);
  }
}

TEST(EndRequestTest, ARequestTheLauncherLeftIgnoredStaysIgnored) {
  for (int signal : kSignals) {
    SCOPED_TRACE(strsignal(signal));
    const Ending ending = EndingAfterSignal(signal, [signal](int ready, int) {
      ::signal(signal, SIG_IGN);
      platform::TakeEndRequests();
      ::raise(signal);
      Say(ready, "r");
      std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the request comes too
      _exit(9);
    });
    EXPECT_EQ(ending.code, 9);
  }
}

}  // namespace

// SPDX-License-Identifier: MIT
// Requests from outside to end the program (on POSIX the signals SIGTERM,
// SIGINT and SIGHUP) during steps that write nothing.
#ifndef KELINI_PLATFORM_END_REQUEST_H_
#define KELINI_PLATFORM_END_REQUEST_H_

#include <memory>

namespace platform {

// While one lives, on the thread that made it, a request to end the program
// ends the process at once with exit code 0, also one that came before and
// waits, and also inside a read that waits for ever. Only for steps that
// write nothing, which an end midway cannot leave half done. A request the
// program's launcher left ignored stays ignored. When it is destroyed, what
// was arranged for such requests before is back. Where the system sends the
// program no such requests, it does nothing.
class EndRequestsEndAtOnce {
 public:
  EndRequestsEndAtOnce();
  ~EndRequestsEndAtOnce();
  EndRequestsEndAtOnce(const EndRequestsEndAtOnce&) = delete;
  EndRequestsEndAtOnce& operator=(const EndRequestsEndAtOnce&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace platform

#endif  // KELINI_PLATFORM_END_REQUEST_H_

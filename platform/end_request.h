// SPDX-License-Identifier: MIT
// Requests from outside to end the program: on POSIX the signals SIGTERM,
// SIGINT and SIGHUP.
#ifndef KELINI_PLATFORM_END_REQUEST_H_
#define KELINI_PLATFORM_END_REQUEST_H_

namespace platform {

// Takes charge of the requests to end the program for the rest of the
// process: from this call on, a request ends the process at once with exit
// code 0, also one that came before and waits. They are taken by a thread of
// their own that never touches a file, so a request ends the program also
// while its other threads wait inside a read that never returns (every wait
// the system lets a kill end; a request the system waits on without end, as
// a network file system's may, holds the process until it is answered). A
// request the program's launcher left ignored stays ignored. Call it first
// in the program, before any other thread is started: every thread started
// after it leaves the requests to that thread. Calls after the first do
// nothing. Where the system sends the program no such requests, it does
// nothing.
void TakeEndRequests();

// While one lives, a request to end the program waits; when the last one is
// destroyed, a request that came meanwhile ends the process with exit code 0.
// For the steps that write a file, which an end midway could leave half
// written. Where TakeEndRequests was not called, it does nothing.
class EndRequestsWait {
 public:
  EndRequestsWait();
  ~EndRequestsWait();
  EndRequestsWait(const EndRequestsWait&) = delete;
  EndRequestsWait& operator=(const EndRequestsWait&) = delete;
};

}  // namespace platform

#endif  // KELINI_PLATFORM_END_REQUEST_H_

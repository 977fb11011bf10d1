// SPDX-License-Identifier: MIT
// The end requests' first step, shared by end_request_posix.cpp and the
// program's start (program_start_posix.cpp).
#ifndef KELINI_PLATFORM_POSIX_END_REQUEST_POSIX_H_
#define KELINI_PLATFORM_POSIX_END_REQUEST_POSIX_H_

namespace platform {
namespace posix {

// Blocks the end signals the launcher did not leave ignored on the calling
// thread, and gives them the handler that passes one on to the end requests'
// thread (before that thread runs: ends the process with exit code 0, as
// nothing has been written yet). A request that comes meanwhile waits for
// TakeEndRequests. Only system calls: safe before the C library's own start
// is done. Calls after the first do nothing.
void HoldEndRequests();

}  // namespace posix
}  // namespace platform

#endif  // KELINI_PLATFORM_POSIX_END_REQUEST_POSIX_H_

// SPDX-License-Identifier: MIT
// Linked into the program alone: its end requests held from its first
// instruction, before the libraries it loaded run their own start (the
// executable's pre-initialisers run first), so a request in the first moments
// of a start waits for TakeEndRequests instead of ending the process with
// the signal's status. Before this, only the system's loader has run.
#include "platform/posix/end_request_posix.h"

namespace {

void HoldFromTheFirstInstruction(int, char**, char**) { platform::posix::HoldEndRequests(); }

}  // namespace

__attribute__((section(".preinit_array"),
               used)) void (*const kelini_hold_end_requests)(int, char**,
                                                             char**) = HoldFromTheFirstInstruction;

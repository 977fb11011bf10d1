// SPDX-License-Identifier: MIT
// Windows asks a program to end through its windows' messages, which the
// toolkit's loop takes; there is nothing to arrange here.
#include "platform/end_request.h"

namespace platform {

void TakeEndRequests() {}

EndRequestsWait::EndRequestsWait() = default;
EndRequestsWait::~EndRequestsWait() = default;

}  // namespace platform

// SPDX-License-Identifier: MIT
// A build without libdbus's development files: no bridge, nothing looked for.
#include "toolkit/backends/sdl_x11/atspi_bridge.h"

namespace toolkit {

void AtspiService::Serve(AccessibleTree* tree) { tree_ = tree; }
int AtspiService::BeforeWait(Display*) { return -1; }
void AtspiService::TakeXEvent(const XEvent&) {}
bool AtspiService::TakeAction(BackendEvent*) { return false; }

}  // namespace toolkit

// SPDX-License-Identifier: MIT
// A build without libdbus's development files: no bridge, nothing looked for.
#include "toolkit/backends/sdl/atspi_bridge.h"

namespace toolkit {

void AtspiService::Serve(AccessibleTree* tree) { tree_ = tree; }
int AtspiService::BeforeWait(Display*) { return -1; }
bool AtspiService::TakeAction(BackendEvent*) { return false; }

}  // namespace toolkit

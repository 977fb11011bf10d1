// SPDX-License-Identifier: MIT
// The backend of the machine the program is built for: SDL on X11 (Linux
// desktops, Wayland ones through XWayland), Win32 on Windows. CMake links the
// one that implements this.
#ifndef KELINI_TOOLKIT_BACKENDS_DEFAULT_BACKEND_H_
#define KELINI_TOOLKIT_BACKENDS_DEFAULT_BACKEND_H_

#include <memory>

#include "toolkit/backend.h"

namespace toolkit {

// Connects to the display. Raises platform::Exception with the system's
// message when there is none to connect to.
std::unique_ptr<Backend> CreateDefaultBackend();

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_BACKENDS_DEFAULT_BACKEND_H_

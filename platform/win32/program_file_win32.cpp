// SPDX-License-Identifier: MIT
// Windows reads the bytes built into the program in place.
#include "platform/program_file.h"

namespace platform {

std::unique_ptr<ProgramFileBytes> ProgramFileBytes::Open(std::span<const uint8_t>) {
  return nullptr;
}

ProgramFileBytes::~ProgramFileBytes() = default;

size_t ProgramFileBytes::Read(size_t, void*, size_t) const { return 0; }

}  // namespace platform

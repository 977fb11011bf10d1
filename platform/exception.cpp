// SPDX-License-Identifier: MIT
#include "platform/exception.h"

#include <string>

namespace platform {

EInOutError::EInOutError(int code) : Exception(IoErrorMessage(code)), code_(code) {}

std::string IoErrorMessage(int code) {
  struct Entry {
    int code;
    const char* message;
  };
  // Looked up in this order; the first entry with the code gives the message.
  static constexpr Entry kMessages[] = {
      {2, "File not found"},          {3, "Invalid filename"},          {4, "Too many open files"},
      {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
      {106, "Invalid numeric input"},
  };
  for (const Entry& entry : kMessages) {
    if (entry.code == code) return entry.message;
  }
  return "I/O error " + std::to_string(code);
}

}  // namespace platform

// SPDX-License-Identifier: MIT
// The listing of the current directory on POSIX systems.
#ifndef KELINI_PLATFORM_POSIX_FIND_FILES_POSIX_H_
#define KELINI_PLATFORM_POSIX_FIND_FILES_POSIX_H_

#include <string>

#include "platform/name_list.h"

namespace platform::posix {

// FileSystem::FindFiles on POSIX systems.
NameList FindFiles(const std::string& mask);

}  // namespace platform::posix

#endif  // KELINI_PLATFORM_POSIX_FIND_FILES_POSIX_H_

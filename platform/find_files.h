// SPDX-License-Identifier: MIT
// The listing of the current directory, FileSystem::FindFiles of the OS's own
// file system. One implementation file per OS (find_files_posix.cpp,
// find_files_win32.cpp), picked by CMake.
#ifndef KELINI_PLATFORM_FIND_FILES_H_
#define KELINI_PLATFORM_FIND_FILES_H_

#include <string>

#include "platform/name_list.h"

namespace platform {

// As FileSystem::FindFiles says.
NameList FindFilesInCurrentDirectory(const std::string& mask);

}  // namespace platform

#endif  // KELINI_PLATFORM_FIND_FILES_H_

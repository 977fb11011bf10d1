// SPDX-License-Identifier: MIT
// The save on Linux (renameat2, statx, fallocate's ranges, the inode flags,
// extended attributes): a replacement written to a hidden temporary file
// beside the file and renamed over it, and, where that cannot keep what the
// file is, the file rewritten in place.
#ifndef KELINI_PLATFORM_LINUX_REPLACING_FILE_LINUX_H_
#define KELINI_PLATFORM_LINUX_REPLACING_FILE_LINUX_H_

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace platform::posix {

// FileSystem::OpenForReplacing on Linux, for `name` relative to
// `current_directory` (the game folder, which the save never leaves).
// `in_place_asked`: a test's request for the in-place road wherever the file
// exists and may be written, for file systems that give no other way to it.
std::unique_ptr<WritableFile> OpenReplacement(const std::string& name, const DataEnding& ending,
                                              const std::string& current_directory,
                                              bool in_place_asked = false);

}  // namespace platform::posix

#endif  // KELINI_PLATFORM_LINUX_REPLACING_FILE_LINUX_H_

// SPDX-License-Identifier: MIT
// The save on Win32: a new content written to a temporary file beside the
// mount file and renamed over it through its own handle, or, where the folder
// refuses new files, the file written over in place.
#ifndef KELINI_PLATFORM_WIN32_REPLACING_FILE_WIN32_H_
#define KELINI_PLATFORM_WIN32_REPLACING_FILE_WIN32_H_

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace platform::win32 {

// FileSystem::OpenForReplacing on Win32, for `name` in the ANSI code page.
std::unique_ptr<WritableFile> OpenReplacement(const std::string& name, const DataEnding& ending);

}  // namespace platform::win32

#endif  // KELINI_PLATFORM_WIN32_REPLACING_FILE_WIN32_H_

// SPDX-License-Identifier: MIT
// The scan of a folder for a list: the one road by which the program, the
// tests, the fuzzer and the benchmarks read a folder's package files.
#ifndef KELINI_PLATFORM_SCAN_DIRECTORY_H_
#define KELINI_PLATFORM_SCAN_DIRECTORY_H_

#include <string>

#include "platform/file_system.h"
#include "platform/name_list.h"

namespace platform {

// The files of `dir` (spelled as FileSystem::CurrentDirectory spells it) that
// match `mask`, as FileSystem::FindFiles finds them, sorted by
// CompareNamesForList. Makes `dir` the current directory first (raising the
// I/O error when it cannot).
NameList ScanDirectory(FileSystem& fs, const std::string& dir, const std::string& mask);

}  // namespace platform

#endif  // KELINI_PLATFORM_SCAN_DIRECTORY_H_

// SPDX-License-Identifier: MIT
// The order of names in the user's lists on Win32: the system list box's.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/win32/win32_io.h"  // <windows.h>

namespace platform {

int CompareNamesForList(const std::string& a, const std::string& b) {
  // The system list box's order: the user's locale, ignoring case.
  int order = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), int(a.size()),
                             b.data(), int(b.size()));
  if (order != 0 && order != CSTR_EQUAL) return order - CSTR_EQUAL;
  return a.compare(b);
}

void SortNamesForList(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CompareNamesForList(a, b) < 0;
  });
}

}  // namespace platform

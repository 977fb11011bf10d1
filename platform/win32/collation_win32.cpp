// SPDX-License-Identifier: MIT
// The order of names in the user's lists on Win32: the system list box's.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/collation.h"
#include "platform/win32/win32_io.h"  // <windows.h>

namespace platform {

int CompareNamesForList(std::string_view a, std::string_view b) {
  // The system list box's order: the user's locale, ignoring case.
  int order = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), int(a.size()),
                             b.data(), int(b.size()));
  if (order != 0 && order != CSTR_EQUAL) return order - CSTR_EQUAL;
  return a.compare(b);
}

void SortNamesForList(NameList& names) {
  std::vector<uint32_t> order(names.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return CompareNamesForList(names[a], names[b]) < 0; });
  names.Reorder(std::move(order));
}

}  // namespace platform

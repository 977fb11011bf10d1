// SPDX-License-Identifier: MIT
// The order of names in the user's lists. One implementation file per OS,
// picked by CMake.
#ifndef KELINI_PLATFORM_COLLATION_H_
#define KELINI_PLATFORM_COLLATION_H_

#include <string_view>

#include "platform/name_list.h"

namespace platform {

// Orders names as the user's sorted lists do: the user's locale, ignoring
// letter case, ties broken by bytes so the order is stable. <0, 0, >0.
int CompareNamesForList(std::string_view a, std::string_view b);

// Sorts `names` into CompareNamesForList's order, faster than sorting with
// it; what it needs for that is freed before it returns.
void SortNamesForList(NameList& names);

}  // namespace platform

#endif  // KELINI_PLATFORM_COLLATION_H_

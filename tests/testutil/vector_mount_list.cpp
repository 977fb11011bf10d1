// SPDX-License-Identifier: MIT
#include "tests/testutil/vector_mount_list.h"

namespace mountlist {

int VectorMountList::Count() const { return static_cast<int>(entries_.size()); }

std::string VectorMountList::Text(int i) const { return entries_.at(static_cast<size_t>(i)).text; }

int VectorMountList::Append(const std::string& text) {
  entries_.push_back({text, false});
  return Count() - 1;
}

bool VectorMountList::Checked(int i) const { return entries_.at(static_cast<size_t>(i)).checked; }

void VectorMountList::SetChecked(int i, bool checked) {
  entries_.at(static_cast<size_t>(i)).checked = checked;
}

}  // namespace mountlist

// SPDX-License-Identifier: MIT
#include "tests/testutil/vector_mount_list.h"

namespace mountlist {

// Keeps entries in a vector, indexed from 0 in order of appending. An index outside it, negative
// ones included, raises std::out_of_range; Append may invalidate views that Text gave earlier.
int VectorMountList::Count() const { return static_cast<int>(entries_.size()); }

std::string_view VectorMountList::Text(int i) const {
  return entries_.at(static_cast<size_t>(i)).text;
}

int VectorMountList::Append(std::string_view text) {
  entries_.push_back({std::string(text), false});
  return Count() - 1;
}

bool VectorMountList::Checked(int i) const { return entries_.at(static_cast<size_t>(i)).checked; }

void VectorMountList::SetChecked(int i, bool checked) {
  entries_.at(static_cast<size_t>(i)).checked = checked;
}

}  // namespace mountlist

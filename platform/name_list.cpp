// SPDX-License-Identifier: MIT
#include "platform/name_list.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace platform {

// Appending extends the packed bytes and their end offsets together, while reordering replaces
// only the index vector that lookups go through, so no text moves.
NameList::NameList(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) push_back(name);
}

void NameList::push_back(std::string_view name) {
  constexpr size_t kMaxBytes = std::numeric_limits<uint32_t>::max();
  // Subtracting cannot wrap, as bytes_ never grows past kMaxBytes; adding the two sizes could
  // where size_t has 32 bits.
  if (name.size() > kMaxBytes - bytes_.size()) throw std::length_error("NameList");
  // Room in every part first, so that a failure leaves the list as it was.
  if (ends_.size() == ends_.capacity()) ends_.reserve(2 * ends_.capacity() + 16);
  if (!order_.empty() && order_.size() == order_.capacity()) {
    order_.reserve(2 * order_.capacity());
  }
  bytes_.append(name);
  // A reordered list also takes the new text last; its index is the count before ends_ grows.
  if (!order_.empty()) order_.push_back(static_cast<uint32_t>(ends_.size()));
  ends_.push_back(static_cast<uint32_t>(bytes_.size()));
}

void NameList::reserve(size_t names, size_t bytes) {
  ends_.reserve(names);
  if (!order_.empty()) order_.reserve(names);
  bytes_.reserve(bytes);
}

void NameList::Reorder(std::vector<uint32_t> order) {
  if (order.size() != size()) throw std::out_of_range("NameList::Reorder");
  for (uint32_t& i : order) {
    if (i >= size()) throw std::out_of_range("NameList::Reorder");
    // Indices refer to the current order, so they are mapped through it: {1, 2, 0} over an order_
    // of {2, 0, 1} gives {0, 1, 2}.
    if (!order_.empty()) i = order_[i];
  }
  order_ = std::move(order);
}

bool operator==(const NameList& a, const NameList& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace platform

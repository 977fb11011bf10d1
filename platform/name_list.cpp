// SPDX-License-Identifier: MIT
#include "platform/name_list.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace platform {

NameList::NameList(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) push_back(name);
}

void NameList::push_back(std::string_view name) {
  constexpr size_t kMaxBytes = std::numeric_limits<uint32_t>::max();
  if (name.size() > kMaxBytes - bytes_.size()) throw std::length_error("NameList");
  spans_.push_back({static_cast<uint32_t>(bytes_.size()), static_cast<uint32_t>(name.size())});
  try {
    bytes_.append(name);
  } catch (...) {
    spans_.pop_back();
    throw;
  }
}

void NameList::reserve(size_t names, size_t bytes) {
  spans_.reserve(names);
  bytes_.reserve(bytes);
}

void NameList::Reorder(const std::vector<uint32_t>& order) {
  std::vector<Span> spans;
  spans.reserve(order.size());
  for (uint32_t i : order) spans.push_back(spans_.at(i));
  spans_ = std::move(spans);
}

bool operator==(const NameList& a, const NameList& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace platform

// SPDX-License-Identifier: MIT
// Texts packed one after another into one buffer, each found by where it
// ends (4 bytes a text; it begins where the one appended before it ends): the
// directory scan's names, and the entries of a list. A few allocations for
// any number of texts, rather than one string object each. Texts are kept
// whole, any bytes, NUL included. A list put in another order keeps its
// texts where they are and the order beside them (4 bytes more a text).
#ifndef KELINI_PLATFORM_NAME_LIST_H_
#define KELINI_PLATFORM_NAME_LIST_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class NameList {
 public:
  NameList() = default;
  NameList(std::initializer_list<std::string_view> names);

  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  // Valid until the list changes.
  std::string_view operator[](size_t i) const {
    const size_t at = order_.empty() ? i : order_[i];
    const uint32_t begin = at == 0 ? 0 : ends_[at - 1];
    return {bytes_.data() + begin, ends_[at] - begin};
  }
  // Appends a copy of `name`. Raises std::length_error when the texts would
  // pass 4 GiB in all, std::bad_alloc when memory runs out; the list is then
  // as it was.
  void push_back(std::string_view name);
  // The bytes of all the texts.
  size_t text_bytes() const { return bytes_.size(); }
  // Room for `names` texts of `bytes` bytes in all, so that appending up to
  // them copies nothing already held. Raises std::bad_alloc or
  // std::length_error when memory runs out; the texts are then as they were.
  void reserve(size_t names, size_t bytes);
  // Puts the texts in the order given: order[i] is the index of the text
  // that becomes the i-th, each index once; the list keeps `order`'s
  // buffer. Raises std::out_of_range for an index past the end; the list is
  // then as it was.
  void Reorder(std::vector<uint32_t> order);

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    const_iterator(const NameList* list, size_t i) : list_(list), i_(i) {}
    std::string_view operator*() const { return (*list_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) { return {list_, i_++}; }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }

   private:
    const NameList* list_ = nullptr;
    size_t i_ = 0;
  };
  using iterator = const_iterator;
  using value_type = std::string_view;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  friend bool operator==(const NameList& a, const NameList& b);

 private:
  std::string bytes_;
  // Where each text ends in bytes_, in the order appended.
  std::vector<uint32_t> ends_;
  // The texts' order, as indices into ends_; empty while it is the order
  // appended.
  std::vector<uint32_t> order_;
};

}  // namespace platform

#endif  // KELINI_PLATFORM_NAME_LIST_H_

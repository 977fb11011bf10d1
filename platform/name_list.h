// SPDX-License-Identifier: MIT
// Texts packed one after another into one buffer, each found by where it
// begins and how long it is: the directory scan's names, and the entries of
// a list. Two allocations for any number of texts, rather than one string
// object each. Texts are kept whole, any bytes, NUL included.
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

  size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }
  // Valid until the list changes.
  std::string_view operator[](size_t i) const {
    const Span span = spans_[i];
    return {bytes_.data() + span.offset, span.length};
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
  // that becomes the i-th, each index once.
  void Reorder(const std::vector<uint32_t>& order);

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
  struct Span {
    uint32_t offset;
    uint32_t length;
  };
  std::string bytes_;
  std::vector<Span> spans_;
};

}  // namespace platform

#endif  // KELINI_PLATFORM_NAME_LIST_H_

// SPDX-License-Identifier: MIT
// Closes the whole memory pages inside some bytes to every access, for
// tests that show the bytes are not read in place (a read ends the test).
#ifndef KELINI_TESTS_TESTUTIL_CLOSED_PAGES_H_
#define KELINI_TESTS_TESTUTIL_CLOSED_PAGES_H_

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace testutil {

// The pages stay closed for the object's lifetime, then read-only again.
class ClosedPages {
 public:
  explicit ClosedPages(std::span<const uint8_t> bytes) {
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = (uintptr_t(bytes.data()) + page - 1) / page * page;
    const auto end = (uintptr_t(bytes.data()) + bytes.size()) / page * page;
    start_ = reinterpret_cast<void*>(begin);
    size_ = end > begin ? end - begin : 0;
    closed_ = size_ > 0 && mprotect(start_, size_, PROT_NONE) == 0;
  }
  ~ClosedPages() {
    if (closed_) mprotect(start_, size_, PROT_READ);
  }
  ClosedPages(const ClosedPages&) = delete;
  ClosedPages& operator=(const ClosedPages&) = delete;

  bool closed() const { return closed_; }
  size_t size() const { return size_; }

 private:
  void* start_ = nullptr;
  size_t size_ = 0;
  bool closed_ = false;
};

}  // namespace testutil

#endif  // KELINI_TESTS_TESTUTIL_CLOSED_PAGES_H_

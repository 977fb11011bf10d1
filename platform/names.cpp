// SPDX-License-Identifier: MIT
#include "platform/names.h"

namespace platform {

// Folds and compares names byte by byte, without a locale; the mask matcher needs no recursion, as
// it goes back only to the latest star.
std::string FoldedAsciiUpper(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = FoldAsciiUpper(c);
  return folded;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiUpper(a[i]) != FoldAsciiUpper(b[i])) return false;
  }
  return true;
}

bool MaskMatches(std::string_view mask, std::string_view name) {
  size_t m = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (m < mask.size() &&
               (mask[m] == '?' || FoldAsciiUpper(mask[m]) == FoldAsciiUpper(name[n]))) {
      ++m;
      ++n;
    } else if (star != std::string_view::npos) {
      // The latest star takes one more byte: "*ab" on "aab" fails at n = 1, restarts there and
      // matches.
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // Mask left over means the name ran out first, as with "a?" against "a".
  return m == mask.size();
}

}  // namespace platform

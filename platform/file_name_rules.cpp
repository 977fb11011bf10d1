// SPDX-License-Identifier: MIT
#include "platform/file_name_rules.h"

namespace platform {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiUpper(a[i]) != FoldAsciiUpper(b[i])) return false;
  }
  return true;
}

bool MaskMatches(std::string_view mask, std::string_view name) {
  // The usual mask, "*" and a literal ending ("*.kel"): the ending alone.
  if (mask.starts_with('*') && mask.find('*', 1) == std::string_view::npos &&
      mask.find('?') == std::string_view::npos) {
    const std::string_view ending = mask.substr(1);
    return name.size() >= ending.size() &&
           EqualIgnoringAsciiCase(name.substr(name.size() - ending.size()), ending);
  }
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
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

namespace {

constexpr size_t kTemporaryDigits = 12;
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::string_view kTemporarySuffix = ".tmp";

}  // namespace

std::string TemporaryName(std::string_view base, uint64_t bits) {
  std::string name = "." + std::string(base) + ".";
  for (size_t i = 0; i < kTemporaryDigits; ++i, bits >>= 4) name += kHexDigits[bits & 15];
  return name + std::string(kTemporarySuffix);
}

bool IsTemporaryName(std::string_view entry, std::string_view base) {
  const size_t prefix = base.size() + 2;
  if (entry.size() != prefix + kTemporaryDigits + kTemporarySuffix.size() || entry[0] != '.' ||
      entry.substr(1, base.size()) != base || entry[prefix - 1] != '.' ||
      !entry.ends_with(kTemporarySuffix)) {
    return false;
  }
  return entry.substr(prefix, kTemporaryDigits).find_first_not_of(kHexDigits) ==
         std::string_view::npos;
}

}  // namespace platform

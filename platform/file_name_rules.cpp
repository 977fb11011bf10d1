// SPDX-License-Identifier: MIT
#include "platform/file_name_rules.h"

#include <algorithm>
#include <cstring>

#include "platform/system_text.h"

namespace platform {

namespace {

constexpr uint64_t kEachByte = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// FoldAsciiUpper of each byte of `word`: a byte whose seven low bits lie in
// 'a' to 'z' and whose high bit is clear loses its 0x20.
uint64_t FoldWordUpper(uint64_t word) {
  const uint64_t low = word & ~kHighBits;
  // No sum carries into the next byte (at most 0x7F + 0x1F).
  const uint64_t from_a = low + kEachByte * (0x80 - 'a');
  const uint64_t past_z = low + kEachByte * (0x80 - 'z' - 1);
  const uint64_t lower = from_a & ~past_z & ~word & kHighBits;
  return word ^ (lower >> 2);
}

bool WordsMatch(uint64_t a, uint64_t b) { return a == b || FoldWordUpper(a) == FoldWordUpper(b); }

uint64_t Load8(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

uint64_t Load4(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The `n` (1 to 7) bytes at `p` in one word, some of them twice: two texts
// of one length give words that match when and only when the texts do.
uint64_t LoadShort(const char* p, size_t n) {
  if (n >= 4) return Load4(p) | Load4(p + n - 4) << 32;
  return uint64_t(uint8_t(p[0])) | uint64_t(uint8_t(p[n / 2])) << 8 |
         uint64_t(uint8_t(p[n - 1])) << 16;
}

// The same for 1 to 8 bytes.
uint64_t LoadUpTo8(const char* p, size_t n) { return n == 8 ? Load8(p) : LoadShort(p, n); }

// Not 0 where any byte of `word` is below `limit` (at most 0x80).
uint64_t BytesBelow(uint64_t word, uint8_t limit) {
  return (word - kEachByte * limit) & ~word & kHighBits;
}

}  // namespace

// Eight bytes at a time, the last word overlapping the one before it.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  if (n == 0) return true;
  if (n < 8) return WordsMatch(LoadShort(a.data(), n), LoadShort(b.data(), n));
  for (size_t i = 0; i + 8 < n; i += 8) {
    if (!WordsMatch(Load8(a.data() + i), Load8(b.data() + i))) return false;
  }
  return WordsMatch(Load8(a.data() + n - 8), Load8(b.data() + n - 8));
}

bool NamesEqualIgnoringCase(std::string_view a, std::string_view b) {
  // Names equal so are equal with every a to z folded, and most pairs that
  // are so are the same bytes: the bytes are walked only for the rest. A
  // lead byte lies above 0x7F, so folding leaves it as it is, and both names
  // have their lead bytes in the same places up to the first that differs.
  if (!EqualIgnoringAsciiCase(a, b)) return false;
  if (a == b) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      ++i;
      if (a[i] != b[i]) return false;
    }
  }
  return true;
}

FileMask::FileMask(std::string_view mask)
    : mask_(mask),
      // The usual mask, "*" and a literal ending ("*.kel"): the ending alone.
      ending_only_(mask.starts_with('*') && mask.find('*', 1) == std::string_view::npos &&
                   mask.find('?') == std::string_view::npos) {
  const size_t ending = mask.size() - 1;
  if (ending_only_ && ending >= 1 && ending <= 8) {
    short_ending_ = FoldWordUpper(LoadUpTo8(mask.data() + 1, ending));
  }
}

bool FileMask::Matches(std::string_view name) const {
  if (!ending_only_) return MatchesPattern(name);
  const size_t length = mask_.size() - 1;
  if (name.size() < length) return false;
  const char* tail = name.data() + name.size() - length;
  if (length >= 1 && length <= 8) {
    return FoldWordUpper(LoadUpTo8(tail, length)) == short_ending_;
  }
  return EqualIgnoringAsciiCase({tail, length}, std::string_view(mask_).substr(1));
}

bool FileMask::MatchesPattern(std::string_view name) const {
  const std::string_view mask = mask_;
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

bool MaskMatches(std::string_view mask, std::string_view name) {
  return FileMask(mask).Matches(name);
}

uint64_t FoldedHash(std::string_view text, uint64_t seed) {
  // Each word folded and mixed in, the last overlapping the one before it,
  // as EqualIgnoringAsciiCase compares them.
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15;
  const size_t n = text.size();
  uint64_t hash = (seed ^ n) * kMultiplier;
  auto mix = [&hash](uint64_t word) {
    hash = (hash ^ FoldWordUpper(word)) * kMultiplier;
    hash ^= hash >> 32;
  };
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) mix(Load8(text.data() + i));
    mix(Load8(text.data() + n - 8));
  } else if (n > 0) {
    mix(LoadShort(text.data(), n));
  }
  hash ^= hash >> 29;
  hash *= 0xBF58476D1CE4E5B9;
  return hash ^ (hash >> 32);
}

bool HoldsAControlByte(std::string_view text) {
  const size_t n = text.size();
  if (n < 8) {
    return std::any_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x20; });
  }
  uint64_t below = 0;
  for (size_t i = 0; i + 8 < n; i += 8) below |= BytesBelow(Load8(text.data() + i), 0x20);
  below |= BytesBelow(Load8(text.data() + n - 8), 0x20);
  return below != 0;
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

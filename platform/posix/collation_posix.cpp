// SPDX-License-Identifier: MIT
// The order of names in the user's lists on POSIX systems: the user's locale
// (from the environment, whatever locale the program runs in), ignoring
// letter case.
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "platform/collation.h"
#include "platform/file_name_rules.h"

namespace platform {
namespace {

// The user's collation and character set (LC_ALL, LC_COLLATE, LC_CTYPE,
// LANG), taken from the environment at first use, whatever locale the
// program itself runs in; "C" when the environment names none that exists.
struct UserLocaleInfo {
  locale_t locale;
  // Its character set is UTF-8: a name of ASCII bytes decodes to itself.
  bool utf8;
};

const UserLocaleInfo& UserLocale() {
  static const UserLocaleInfo user = [] {
    locale_t locale = ::newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
      locale = ::newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }
    const char* codeset = ::nl_langinfo_l(CODESET, locale);
    return UserLocaleInfo{locale, codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0};
  }();
  return user;
}

// Makes the user's locale the calling thread's for its lifetime.
class InUserLocale {
 public:
  InUserLocale() : previous_(::uselocale(UserLocale().locale)) {}
  ~InUserLocale() { ::uselocale(previous_); }

 private:
  locale_t previous_;
};

wchar_t FoldWideChar(wchar_t c) {
  return c < 0x80 ? (c >= L'A' && c <= L'Z' ? c + 0x20 : c)
                  : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

// A name in wide characters with letter case folded, as the user's locale
// decodes it (up to a NUL, as the C library reads names). Converts into
// `wide`, using `bytes` as scratch space, both reused between calls; false
// when the name does not decode in the locale's character set.
bool FoldWide(std::string_view name, std::string& bytes, std::wstring& wide) {
  const auto plain_ascii = [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; };
  if (UserLocale().utf8 && std::all_of(name.begin(), name.end(), plain_ascii)) {
    wide.resize(name.size());
    for (size_t i = 0; i < name.size(); ++i) wide[i] = FoldWideChar(name[i]);
    return true;
  }
  bytes.assign(name);
  wide.resize(name.size() + 1);  // never more characters than bytes
  std::mbstate_t state{};
  const char* source = bytes.c_str();
  size_t length = std::mbsrtowcs(wide.data(), &source, wide.size(), &state);
  if (length == static_cast<size_t>(-1)) return false;
  wide.resize(length);
  for (wchar_t& c : wide) c = FoldWideChar(c);
  return true;
}

// Appends `value` to `key` in UTF-8's scheme extended to 32 bits: one to
// seven bytes whose order as bytes is the order of the values.
void AppendOrderedBytes(uint32_t value, std::string& key) {
  if (value < 0x80) {
    key.push_back(static_cast<char>(value));
    return;
  }
  // The number of continuation bytes, and the lead byte's marker bits.
  int more = value < 0x800        ? 1
             : value < 0x10000    ? 2
             : value < 0x200000   ? 3
             : value < 0x4000000  ? 4
             : value < 0x80000000 ? 5
                                  : 6;
  const uint32_t lead = more == 6 ? 0xFE : (0xFF00u >> (more + 1)) & 0xFF;
  key.push_back(static_cast<char>(lead | (more == 6 ? 0 : value >> (6 * more))));
  for (int i = more - 1; i >= 0; --i)
    key.push_back(static_cast<char>(0x80 | ((value >> (6 * i)) & 0x3F)));
}

// The name's sort key, into `key`: names that decode first, by the
// collation key of their folded wide form (its wide characters as ordered
// bytes, so that the keys' byte order is wcscoll's order of the forms); then
// names that do not, by their bytes with a to z folded. `bytes`, `wide` and
// `transformed` are scratch space reused between calls.
void ListKey(std::string_view name, std::string& bytes, std::wstring& wide,
             std::wstring& transformed, std::string& key) {
  key.clear();
  if (!FoldWide(name, bytes, wide)) {
    key.push_back('\1');
    for (char c : name) key.push_back(FoldAsciiUpper(c));
    return;
  }
  key.push_back('\0');
  size_t length = std::wcsxfrm(transformed.data(), wide.c_str(), transformed.size());
  if (length >= transformed.size()) {
    transformed.resize(length + 1);
    length = std::wcsxfrm(transformed.data(), wide.c_str(), transformed.size());
  }
  for (size_t i = 0; i < length; ++i)
    AppendOrderedBytes(static_cast<uint32_t>(transformed[i]), key);
}

// a.compare(b) (bytes unsigned, a prefix first), eight bytes at a time:
// sort keys are short, and a call of memcmp would cost more than the work.
int CompareBytes(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) {
      x = __builtin_bswap64(x);
      y = __builtin_bswap64(y);
      return x < y ? -1 : 1;
    }
  }
  for (; i < n; ++i) {
    const unsigned char x = a[i], y = b[i];
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// For each key, its eight bytes after the bytes that every key begins with,
// big-endian, missing ones as 0: of two keys, the one with the smaller
// number comes first; equal numbers decide nothing.
std::vector<uint64_t> KeyPrefixes(const NameList& keys) {
  size_t shared = keys.empty() ? 0 : keys[0].size();
  for (std::string_view key : keys) {
    const auto differ =
        std::mismatch(key.begin(), key.begin() + std::min(shared, key.size()), keys[0].begin())
            .first;
    shared = static_cast<size_t>(differ - key.begin());
  }
  std::vector<uint64_t> prefixes;
  prefixes.reserve(keys.size());
  for (std::string_view key : keys) {
    uint64_t prefix = 0;
    for (size_t i = shared; i < shared + 8; ++i) {
      prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0);
    }
    prefixes.push_back(prefix);
  }
  return prefixes;
}

int CompareFoldedBytes(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = FoldAsciiUpper(a[i]), y = FoldAsciiUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

// Names that decode in the user's locale sort by its collation of their lower-case
// forms, before all names that do not, which sort by bytes with a to z folded.
int CompareNamesForList(std::string_view a, std::string_view b) {
  InUserLocale in_user_locale;
  thread_local std::string bytes;
  thread_local std::wstring wide_a, wide_b;
  bool decodes_a = FoldWide(a, bytes, wide_a), decodes_b = FoldWide(b, bytes, wide_b);
  int order;
  if (decodes_a && decodes_b) {
    order = std::wcscoll(wide_a.c_str(), wide_b.c_str());
  } else if (!decodes_a && !decodes_b) {
    order = CompareFoldedBytes(a, b);
  } else {
    order = decodes_a ? -1 : 1;
  }
  if (order != 0) return Sign(order);
  return Sign(a.compare(b));
}

namespace {

// Of each name's sort key, the first kKeptKeyBytes are kept while the names
// are sorted: they settle nearly every comparison, where the whole keys of a
// collation with several levels run to several times their names (about
// 10 MB for 100,000 names of 14 bytes under ru_RU.UTF-8).
constexpr size_t kKeptKeyBytes = 32;

// Puts the names order[first, last) in the order of their whole keys, then of
// their bytes: the names that a sort by kept bytes left side by side.
void SortByWholeKeys(const NameList& names, std::vector<uint32_t>::iterator first,
                     std::vector<uint32_t>::iterator last, std::string& bytes, std::wstring& wide,
                     std::wstring& transformed, std::string& key) {
  NameList keys;
  for (auto it = first; it != last; ++it) {
    ListKey(names[*it], bytes, wide, transformed, key);
    keys.push_back(key);
  }
  std::vector<uint32_t> at(keys.size());  // positions in the run
  std::iota(at.begin(), at.end(), 0);
  std::sort(at.begin(), at.end(), [&](uint32_t a, uint32_t b) {
    const int by_key = CompareBytes(keys[a], keys[b]);
    return by_key != 0 ? by_key < 0 : names[first[a]] < names[first[b]];
  });
  std::vector<uint32_t> run(first, last);
  for (size_t i = 0; i < at.size(); ++i) first[i] = run[at[i]];
}

}  // namespace

// CompareNamesForList's order with each name's key computed once and only
// its beginning kept; the kept bytes are freed before the names are put in
// order.
void SortNamesForList(NameList& names) {
  std::vector<uint32_t> order(names.size());
  {
    InUserLocale in_user_locale;
    NameList kept;
    std::vector<bool> cut;  // the key goes on past its kept bytes
    std::string bytes, key;
    std::wstring wide, transformed;
    for (size_t i = 0; i < names.size(); ++i) {
      ListKey(names[i], bytes, wide, transformed, key);
      cut.push_back(key.size() > kKeptKeyBytes);
      kept.push_back(std::string_view(key).substr(0, kKeptKeyBytes));
    }
    // Most comparisons are settled by eight bytes of the keys past what all
    // of them begin with, as one number; the rest compare the kept bytes. A
    // key that ends there comes before the keys that go on past the same
    // bytes, which stay side by side to be sorted by their whole keys.
    const std::vector<uint64_t> prefixes = KeyPrefixes(kept);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      if (prefixes[a] != prefixes[b]) return prefixes[a] < prefixes[b];
      const int by_key = CompareBytes(kept[a], kept[b]);
      if (by_key != 0) return by_key < 0;
      if (cut[a] != cut[b]) return !cut[a];
      return names[a] < names[b];
    });
    for (auto run = order.begin(); run != order.end();) {
      auto end = run + 1;
      while (cut[*run] && end != order.end() && cut[*end] && kept[*end] == kept[*run]) ++end;
      if (end - run > 1) SortByWholeKeys(names, run, end, bytes, wide, transformed, key);
      run = end;
    }
  }
  names.Reorder(order);
}

}  // namespace platform

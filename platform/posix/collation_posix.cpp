// SPDX-License-Identifier: MIT
// The order of names in the user's lists on POSIX systems: the user's locale
// (from the environment, whatever locale the program runs in), ignoring
// letter case.
#include <locale.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/names.h"

namespace platform {
namespace {

// A name in wide characters with letter case folded, as the locale decodes it.
// Converts into `wide`, reused between calls; false when the name does not
// decode in the locale's character set.
bool FoldWide(const std::string& name, std::wstring& wide) {
  wide.resize(name.size() + 1);  // never more characters than bytes
  std::mbstate_t state{};
  const char* source = name.c_str();
  size_t length = std::mbsrtowcs(wide.data(), &source, wide.size(), &state);
  if (length == static_cast<size_t>(-1)) return false;
  wide.resize(length);
  for (wchar_t& c : wide) {
    c = c < 0x80 ? (c >= L'A' && c <= L'Z' ? c + 0x20 : c)
                 : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  }
  return true;
}

// Appends the name's sort key, NUL-terminated, to `keys`: for a name that
// decodes (returns true), the collation key of its folded wide form, which
// orders by wcscmp as wcscoll orders the forms; for one that does not, its
// bytes with a to z folded, which order by wcscmp as CompareFoldedBytes does.
// `wide` and `key` are scratch space reused between calls.
bool AppendListKey(const std::string& name, std::wstring& wide, std::wstring& key,
                   std::vector<wchar_t>& keys) {
  if (!FoldWide(name, wide)) {
    for (char c : name) keys.push_back(static_cast<unsigned char>(FoldAsciiUpper(c)));
    keys.push_back(L'\0');
    return false;
  }
  const size_t length = std::wcsxfrm(key.data(), wide.c_str(), key.size());
  if (length >= key.size()) {
    key.resize(length + 1);
    std::wcsxfrm(key.data(), wide.c_str(), key.size());
  }
  keys.insert(keys.end(), key.data(), key.data() + length + 1);
  return true;
}

int CompareFoldedBytes(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = FoldAsciiUpper(a[i]), y = FoldAsciiUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int Sign(int v) { return (v > 0) - (v < 0); }

// The user's collation and character set (LC_ALL, LC_COLLATE, LC_CTYPE,
// LANG), taken from the environment at first use, whatever locale the
// program itself runs in; "C" when the environment names none that exists.
locale_t UserLocale() {
  static locale_t user = [] {
    locale_t locale = ::newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    return locale != static_cast<locale_t>(0)
               ? locale
               : ::newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return user;
}

// Makes the user's locale the calling thread's for its lifetime.
class InUserLocale {
 public:
  InUserLocale() : previous_(::uselocale(UserLocale())) {}
  ~InUserLocale() { ::uselocale(previous_); }

 private:
  locale_t previous_;
};

}  // namespace

// Names that decode in the user's locale sort by its collation of their lower-case
// forms, before all names that do not, which sort by bytes with a to z folded.
int CompareNamesForList(const std::string& a, const std::string& b) {
  InUserLocale in_user_locale;
  thread_local std::wstring wide_a, wide_b;
  bool decodes_a = FoldWide(a, wide_a), decodes_b = FoldWide(b, wide_b);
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

// CompareNamesForList's order with each name's key computed once.
void SortNamesForList(std::vector<std::string>& names) {
  InUserLocale in_user_locale;
  struct Entry {
    size_t key;  // offset into keys
    size_t name;
    bool decodes;
  };
  std::vector<wchar_t> keys;
  size_t bytes = 0;
  for (const std::string& name : names) bytes += name.size() + 1;
  keys.reserve(bytes);  // a key is often no longer than its name
  std::vector<Entry> entries;
  entries.reserve(names.size());
  std::wstring wide, key;
  for (size_t i = 0; i < names.size(); ++i) {
    const size_t offset = keys.size();
    entries.push_back({offset, i, AppendListKey(names[i], wide, key, keys)});
  }
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.decodes != b.decodes) return a.decodes;
    const int order = std::wcscmp(keys.data() + a.key, keys.data() + b.key);
    if (order != 0) return order < 0;
    return names[a.name] < names[b.name];
  });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (const Entry& entry : entries) sorted.push_back(std::move(names[entry.name]));
  names = std::move(sorted);
}

}  // namespace platform

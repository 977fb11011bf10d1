// SPDX-License-Identifier: MIT
// The order of names in the user's lists on Linux (glibc's collation tables
// and nl_langinfo items): the user's locale
// (from the environment, whatever locale the program runs in), ignoring
// letter case.
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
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
  // Its collation has no rules: wide strings sort by their characters'
  // values, and a string's collation key is the string itself (glibc's C and
  // C.UTF-8).
  bool by_character_values;
};

bool CollatesByCharacterValues(locale_t locale) {
#ifdef __GLIBC__
  // glibc gives the number of rules as a 32-bit word in the pointer's place.
  return static_cast<uint32_t>(
             reinterpret_cast<uintptr_t>(::nl_langinfo_l(_NL_COLLATE_NRULES, locale))) == 0;
#else
  static_cast<void>(locale);
  return false;
#endif
}

const UserLocaleInfo& UserLocale() {
  static const UserLocaleInfo user = [] {
    locale_t locale = ::newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
      locale = ::newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }
    const char* codeset = ::nl_langinfo_l(CODESET, locale);
    return UserLocaleInfo{locale, codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0,
                          CollatesByCharacterValues(locale)};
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
  if (UserLocale().utf8) {
    // Plain ASCII folded in the same pass that finds it plain.
    wide.resize(name.size());
    size_t i = 0;
    for (; i < name.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      if (c == 0 || c >= 0x80) break;
      wide[i] = c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    }
    if (i == name.size()) return true;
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

// Writes `value` at `out` in UTF-8's scheme extended to 32 bits: one to
// seven bytes whose order as bytes is the order of the values. Returns the
// number of bytes written.
size_t PutOrderedBytes(uint32_t value, char* out) {
  if (value < 0x80) {
    *out = static_cast<char>(value);
    return 1;
  }
  // The number of continuation bytes, and the lead byte's marker bits.
  int more = value < 0x800        ? 1
             : value < 0x10000    ? 2
             : value < 0x200000   ? 3
             : value < 0x4000000  ? 4
             : value < 0x80000000 ? 5
                                  : 6;
  const uint32_t lead = more == 6 ? 0xFE : (0xFF00u >> (more + 1)) & 0xFF;
  *out++ = static_cast<char>(lead | (more == 6 ? 0 : value >> (6 * more)));
  for (int i = more - 1; i >= 0; --i)
    *out++ = static_cast<char>(0x80 | ((value >> (6 * i)) & 0x3F));
  return static_cast<size_t>(more) + 1;
}

// The name's sort key, into `key`: names that decode first, by the
// collation key of their folded wide form (its wide characters as ordered
// bytes, so that the keys' byte order is wcscoll's order of the forms); then
// names that do not, by their bytes with a to z folded. `bytes`, `wide` and
// `transformed` are scratch space reused between calls.
void ListKey(std::string_view name, std::string& bytes, std::wstring& wide,
             std::wstring& transformed, std::string& key) {
  key.clear();
  if (UserLocale().utf8 && UserLocale().by_character_values) {
    // A plain ASCII name's key is then its folded bytes, as computed below.
    key.resize(1 + name.size());
    key[0] = '\0';
    size_t i = 0;
    for (; i < name.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      if (c == 0 || c >= 0x80) break;
      key[1 + i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    }
    if (i == name.size()) return;
    key.clear();
  }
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
  key.resize(1 + 7 * length);  // room for the longest
  size_t at = 1;
  for (size_t i = 0; i < length; ++i) {
    at += PutOrderedBytes(static_cast<uint32_t>(transformed[i]), &key[at]);
  }
  key.resize(at);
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

// The sort keys of names, one at a time, in scratch space reused between
// calls.
class KeyMaker {
 public:
  // Valid until the next call.
  std::string_view Of(std::string_view name) {
    ListKey(name, bytes_, wide_, transformed_, key_);
    return key_;
  }

 private:
  std::string bytes_, key_;
  std::wstring wide_, transformed_;
};

// Of a name whose key begins with the bytes a run of names shares, the
// next eleven bytes of its key (missing ones as 0) and how many of them the
// key has (12 when it goes on past them), as one 96-bit number whose order is
// the order of those keys as far as the number tells; and the name's index.
// Eleven bytes hold five or more characters' first-level weights under a
// collation of several levels (two bytes a weight under ru_RU.UTF-8), so that
// few names are left side by side to be sorted again.
struct KeyWindow {
  static constexpr size_t kBytes = 11;
  static constexpr uint32_t kGoesOn = kBytes + 1;
  // The number's bytes: the key's, then the count.
  static constexpr size_t kNumberBytes = kBytes + 1;

  KeyWindow(std::string_view key, size_t shared, uint32_t name) : index(name) {
    uint32_t* const words[] = {&high, &middle, &low};
    for (size_t w = 0; w < 3; ++w) {
      uint32_t value = 0;
      for (size_t i = shared + 4 * w; i < shared + 4 * w + (w < 2 ? 4 : 3); ++i) {
        value = (value << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0);
      }
      *words[w] = value;
    }
    low = (low << 8) | static_cast<uint32_t>(std::min<size_t>(key.size() - shared, kGoesOn));
  }
  bool SameAs(const KeyWindow& other) const {
    return high == other.high && middle == other.middle && low == other.low;
  }
  bool GoesOn() const { return (low & 0xFF) == kGoesOn; }

  // Words rather than wider numbers, so that a window takes 16 bytes, not 24.
  uint32_t high, middle, low;
  uint32_t index;
};

// The i-th of the names first[0, n), or of the names 0 to n - 1 where
// `first` is null.
uint32_t NameAt(const uint32_t* first, size_t i) {
  return first != nullptr ? first[i] : static_cast<uint32_t>(i);
}

// Puts the few names first[0, n) in the order of their whole keys, then of
// their bytes, each key computed once.
void SortByWholeKeys(const NameList& names, uint32_t* first, size_t n, KeyMaker& keys) {
  NameList whole;
  for (size_t i = 0; i < n; ++i) whole.push_back(keys.Of(names[first[i]]));
  std::vector<uint32_t> at(n);  // positions in first[0, n)
  std::iota(at.begin(), at.end(), 0);
  std::sort(at.begin(), at.end(), [&](uint32_t a, uint32_t b) {
    const int by_key = CompareBytes(whole[a], whole[b]);
    return by_key != 0 ? by_key < 0 : names[first[a]] < names[first[b]];
  });
  const std::vector<uint32_t> run(first, first + n);
  for (size_t i = 0; i < n; ++i) first[i] = run[at[i]];
}

// Cuts `shared` to the bytes that every key of the names first[0, n) (of
// the names 0 to n - 1 where `first` is null) begins with.
void CutToSharedKeyBytes(const NameList& names, const uint32_t* first, size_t n,
                         std::string& shared, KeyMaker& keys) {
  for (size_t i = 0; i < n && !shared.empty(); ++i) {
    const std::string_view key = keys.Of(names[NameAt(first, i)]);
    const size_t length = std::min(shared.size(), key.size());
    shared.resize(static_cast<size_t>(
        std::mismatch(key.begin(), key.begin() + length, shared.begin()).first - key.begin()));
  }
}

// Memory from malloc for the windows of a pass over n names, which then
// holds the order they give, 4 bytes a name: realloc cuts it down in place,
// so that the order never sits beside the windows.
class WindowsThenOrder {
 public:
  explicit WindowsThenOrder(size_t n)
      : data_(std::malloc(std::max<size_t>(n, 1) * sizeof(KeyWindow))) {
    if (data_ == nullptr) throw std::bad_alloc();
  }
  WindowsThenOrder(WindowsThenOrder&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)) {}
  WindowsThenOrder(const WindowsThenOrder&) = delete;
  WindowsThenOrder& operator=(const WindowsThenOrder&) = delete;
  ~WindowsThenOrder() { std::free(data_); }

  // Room for n windows, until ToOrder.
  KeyWindow* Windows() const { return static_cast<KeyWindow*>(data_); }
  // After ToOrder: the names in order.
  uint32_t* Order() const { return static_cast<uint32_t*>(data_); }

  // Replaces the first `count` windows by the order: the names `before`,
  // the windows' names, then the names `after`; at most n in all.
  void ToOrder(size_t count, const std::vector<uint32_t>& before,
               const std::vector<uint32_t>& after) {
    char* const bytes = static_cast<char*>(data_);
    // Window i's name goes where the windows already read lay (4 i <= 16 i).
    for (size_t i = 0; i < count; ++i) {
      const uint32_t name = Windows()[i].index;
      std::memcpy(bytes + 4 * i, &name, 4);
    }
    if (!before.empty()) {
      std::memmove(bytes + 4 * before.size(), bytes, 4 * count);
      std::memcpy(bytes, before.data(), 4 * before.size());
    }
    if (!after.empty()) {
      std::memcpy(bytes + 4 * (before.size() + count), after.data(), 4 * after.size());
    }
    const size_t n = before.size() + count + after.size();
    if (void* cut = std::realloc(data_, std::max<size_t>(n, 1) * 4)) data_ = cut;
  }

 private:
  void* data_;
};

// The order of windows: by their numbers, then, where those are alike and
// the keys end within them, by the names' bytes; windows alike whose keys go
// on are left in any order.
struct WindowOrder {
  const NameList& names;
  bool operator()(const KeyWindow& a, const KeyWindow& b) const {
    if (a.high != b.high) return a.high < b.high;
    if (a.middle != b.middle) return a.middle < b.middle;
    if (a.low != b.low) return a.low < b.low;
    return !a.GoesOn() && names[a.index] < names[b.index];
  }
};

// Byte `at` (0 to KeyWindow::kNumberBytes - 1) of a window's 96-bit number,
// the most significant first.
unsigned WindowByte(const KeyWindow& window, size_t at) {
  const uint32_t word = at < 4 ? window.high : at < 8 ? window.middle : window.low;
  return (word >> (24 - 8 * (at % 4))) & 0xFF;
}

// So few windows are sorted by comparing them.
constexpr size_t kFewWindows = 32;

// Puts windows[0, n), whose numbers all begin with the same `at` bytes, in
// WindowOrder: a byte at a time, each byte's groups made by moving windows
// within the range (no second buffer), the few windows of a group sorted by
// comparison. For many windows it is faster than comparing them: each is
// moved once a byte, where comparisons branch either way at random.
void SortWindows(KeyWindow* windows, size_t n, size_t at, const WindowOrder& order) {
  uint32_t counts[256];
  for (;; ++at) {
    if (n <= kFewWindows || at == KeyWindow::kNumberBytes) {
      return std::sort(windows, windows + n, order);
    }
    std::fill(counts, counts + 256, 0);
    for (size_t i = 0; i < n; ++i) ++counts[WindowByte(windows[i], at)];
    if (counts[WindowByte(windows[0], at)] != n) break;  // all alike in this byte
  }
  // next[b]: the first place in group b not yet holding one of its windows.
  uint32_t next[256], ends[256];
  for (uint32_t b = 0, place = 0; b < 256; ++b) {
    next[b] = place;
    place += counts[b];
    ends[b] = place;
  }
  for (unsigned b = 0; b < 256; ++b) {
    while (next[b] < ends[b]) {
      // Carries the window at group b's next place to its own group's next
      // place, and the one found there on, until one of group b comes back.
      KeyWindow carried = windows[next[b]];
      for (unsigned group = WindowByte(carried, at); group != b;
           group = WindowByte(carried, at)) {
        std::swap(carried, windows[next[group]++]);
      }
      windows[next[b]++] = carried;
    }
  }
  for (unsigned b = 0, start = 0; b < 256; start += counts[b++]) {
    if (counts[b] > 1) SortWindows(windows + start, counts[b], at + 1, order);
  }
}

void SortInPlace(const NameList& names, uint32_t* first, size_t n, KeyMaker& keys);

// A few names are sorted by their whole keys, once, rather than by a sample
// and a pass.
constexpr size_t kSamples = 17;
constexpr size_t kFewNames = 4 * kSamples;

// The names first[0, n) (the names 0 to n - 1 where `first` is null) in
// CompareNamesForList's order. The keys are sorted by their bytes, each
// computed once: what a few of them begin with is taken as what they all
// begin with, and the names whose keys do, most often all, are sorted by
// eleven bytes of their keys past it, 16 bytes a name, whose memory then
// takes their order; the few others, before or after them, and the names
// left side by side with the same eleven bytes and more, are sorted again
// the same way, their keys computed anew.
WindowsThenOrder SortedByKeys(const NameList& names, const uint32_t* first, size_t n,
                              KeyMaker& keys) {
  WindowsThenOrder sorted(n);
  std::vector<uint32_t> before, after;  // keys that do not begin with `shared`
  if (n <= kFewNames) {
    for (size_t i = 0; i < n; ++i) before.push_back(NameAt(first, i));
    sorted.ToOrder(0, before, after);
    SortByWholeKeys(names, sorted.Order(), n, keys);
    return sorted;
  }
  std::string shared(keys.Of(names[NameAt(first, 0)]));
  std::vector<uint32_t> sample(kSamples);
  for (size_t k = 0; k < kSamples; ++k) sample[k] = NameAt(first, k * (n - 1) / (kSamples - 1));
  CutToSharedKeyBytes(names, sample.data(), kSamples, shared, keys);
  KeyWindow* const windows = sorted.Windows();
  size_t count = 0;
  for (bool exact = false;; exact = true) {
    for (size_t i = 0; i < n; ++i) {
      const uint32_t name = NameAt(first, i);
      const std::string_view key = keys.Of(names[name]);
      if (key.substr(0, shared.size()) == shared) {
        new (windows + count++) KeyWindow(key, shared.size(), name);
      } else {
        (CompareBytes(key, shared) < 0 ? before : after).push_back(name);
      }
    }
    // Where the guess was poor, what all the keys begin with is found, so
    // that the names are gone through a bounded number of times.
    if (exact || before.size() + after.size() <= n / 4) break;
    count = 0;
    before = {};
    after = {};
    CutToSharedKeyBytes(names, first, n, shared, keys);
  }
  SortWindows(windows, count, 0, WindowOrder{names});
  // The runs left to sort again, as (first, count) in the order, noted
  // before the windows give way to it.
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 0; i < count;) {
    size_t end = i + 1;
    while (windows[i].GoesOn() && end < count && windows[end].SameAs(windows[i])) ++end;
    if (end - i > 1 && windows[i].GoesOn()) runs.emplace_back(before.size() + i, end - i);
    i = end;
  }
  const size_t sorted_before = before.size(), sorted_after = after.size();
  sorted.ToOrder(count, before, after);
  before = {};
  after = {};
  uint32_t* const order = sorted.Order();
  SortInPlace(names, order, sorted_before, keys);
  for (const auto& run : runs) SortInPlace(names, order + run.first, run.second, keys);
  SortInPlace(names, order + (n - sorted_after), sorted_after, keys);
  return sorted;
}

// Puts the names first[0, n) in CompareNamesForList's order.
void SortInPlace(const NameList& names, uint32_t* first, size_t n, KeyMaker& keys) {
  if (n < 2) return;
  if (n <= kFewNames) return SortByWholeKeys(names, first, n, keys);
  const WindowsThenOrder sorted = SortedByKeys(names, first, n, keys);
  std::memcpy(first, sorted.Order(), n * sizeof(uint32_t));
}

}  // namespace

// CompareNamesForList's order, with each name's key computed once and eleven
// of its bytes kept while the names are sorted, in memory that then holds
// their order; what the sort keeps is freed before the names are put in
// order.
void SortNamesForList(NameList& names) {
  std::vector<uint32_t> order;
  {
    InUserLocale in_user_locale;
    KeyMaker keys;
    const WindowsThenOrder sorted = SortedByKeys(names, nullptr, names.size(), keys);
    order.assign(sorted.Order(), sorted.Order() + names.size());
  }
  names.Reorder(std::move(order));
}

}  // namespace platform

// SPDX-License-Identifier: MIT
// The directory scan and the order of its names, on a real folder.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "mountlist/mount_list.h"
#include "platform/collation.h"
#include "platform/exception.h"
#include "platform/file_name_rules.h"
#include "platform/file_system.h"
#include "platform/scan_directory.h"
#include "tests/testutil/temp_folder.h"

namespace {

using mountlist_test::TempFolder;
using mountlist_test::WriteBytes;
using Names = std::vector<std::string>;

platform::NameList ListOf(const Names& names) {
  platform::NameList list;
  for (const std::string& name : names) list.push_back(name);
  return list;
}

TEST(DirectoryScanTest, FindsRegularVisiblePackageFilesSortedIgnoringCase) {
  TempFolder folder;
  ASSERT_EQ(::mkdir("game", 0755), 0);
  ASSERT_EQ(::chdir("game"), 0);
  for (const char* name :
       {"b.kel", "A.kel", "c.kel", "X.KEL", "y.Kel", ".hidden.kel", "notes.txt", "a.kelp", "kel",
        "only.kel.bak", "\xFFz.kel", "\xFF[.kel", "\xFFY.kel"}) {
    WriteBytes(name, "pkg");
  }
  ASSERT_EQ(::mkdir("dir.kel", 0755), 0);
  ASSERT_EQ(::symlink("b.kel", "link.kel"), 0);
  ASSERT_EQ(::symlink("missing", "dangling.kel"), 0);
  ASSERT_EQ(::chdir(".."), 0);
  EXPECT_EQ(platform::ScanDirectory(platform::FileSystem::Default(), folder.path() + "/game",
                                    mountlist::kPackageMask),
            (platform::NameList{"A.kel", "b.kel", "c.kel", "link.kel", "X.KEL", "y.Kel",
                                // Names that do not decode: last, by bytes with
                                // a to z folded (z among the capitals, before [).
                                "\xFFY.kel", "\xFFz.kel", "\xFF[.kel"}));
  // The scan's folder is now the current one.
  EXPECT_EQ(std::filesystem::current_path(), folder.path() + "/game");
}

TEST(DirectoryScanTest, FolderThatCannotBeEnteredRaises) {
  TempFolder folder;
  WriteBytes("file", "");
  struct Case {
    const char* dir;
    int code;
  };
  for (const Case& c : {Case{"missing", 2}, Case{"file/sub", 3}}) {
    try {
      platform::ScanDirectory(platform::FileSystem::Default(), c.dir, mountlist::kPackageMask);
      FAIL() << c.dir;
    } catch (const platform::EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), c.code) << c.dir;
    }
  }
}

TEST(MaskMatchesTest, StarsQuestionMarksAndAnEndingInAnyLetterCase) {
  struct Case {
    std::string mask;
    std::string name;
    bool matches;
  };
  for (const Case& c : {
           Case{"*.kel", "maps.kel", true},
           Case{"*.kel", "Maps.KEL", true},
           Case{"*.kel", ".kel", true},
           Case{"*.kel", "kel", false},
           Case{"*.kel", "a.kelp", false},
           Case{"*.kel", "a.ke", false},
           Case{"*.kel", "a.k\xC5l", false},
           Case{"*", "", true},
           Case{"*", "anything", true},
           Case{"", "", true},
           Case{"", "a", false},
           Case{"a*.kel", "ab.kel", true},
           Case{"a*.kel", "b.kel", false},
           Case{"*.k?l", "x.KAL", true},
           Case{"?.kel", "ab.kel", false},
           Case{"*a*", "bab", true},
           // "*" and an ending: names shorter than it, letters in both
           // cases, bytes that differ from a letter by its case bit only.
           Case{"*.kel", "", false},
           Case{"*.kel", "el", false},
           Case{"*.KEL", "a.kel", true},
           Case{"*.kel", "a.KeL", true},
           Case{"*.kel", ".KEL", true},
           Case{"*.k\xE9l", "a.K\xE9L", true},
           Case{"*.k\xE9l", "a.K\xC9L", false},
           Case{"*\xC9", "\xE9", false},
           Case{"*.[", "a.{", false},
           Case{"*@", "`", false},
           Case{"*\x01", "\x21", false},
           Case{std::string("*.k\0l", 5), std::string("a.K\0L", 5), true},
           Case{std::string("*.k\0l", 5), std::string("a.K\x20L", 5), false},
           Case{std::string("*.k\0l", 5), "a.kel", false},
           Case{"*", std::string("\0", 1), true},
           // Endings of 8 bytes and longer: a difference in each part.
           Case{"*0001.kel", "x0001.KEL", true},
           Case{"*0001.kel", "0001.kel", true},
           Case{"*0001.kel", "x0002.KEL", false},
           Case{"*0001.kel", "x1001.kel", false},
           Case{"*_000001.kel", "PKG_000001.KEL", true},
           Case{"*_000001.kel", "pkg_100001.kel", false},
           Case{"*_000001.kel", "pkg_000001.kex", false},
           Case{"*_000001.kel", "pkg_000011.kel", false},
           Case{"*_000001.kel", "_000001.kel", true},
           Case{"*_000001.kel", "000001.kel", false},
           // The other masks, on the same kinds of bytes.
           Case{"?.kel", "\xC5.KEL", true},
           Case{"*?", "", false},
           Case{std::string("a?\xE9", 3), std::string("A\0\xE9", 3), true},
           Case{"*.k?l", "a.K\xC9\xC9", false},
       }) {
    EXPECT_EQ(platform::MaskMatches(c.mask, c.name), c.matches) << c.mask << " " << c.name;
    // A mask read once matches as MaskMatches does, for each of the names.
    const platform::FileMask mask(c.mask);
    EXPECT_EQ(mask.Matches(c.name), c.matches) << c.mask << " " << c.name;
    EXPECT_EQ(mask.Matches(c.name), c.matches) << c.mask << " " << c.name;
  }
}

// "*" and an ending of each length from 1 to 17 bytes: the ending in the
// other case matches, with or without bytes before it; a name one byte
// short, or with any one byte of the ending changed, does not.
TEST(MaskMatchesTest, EndingsOfEachLength) {
  const std::string letters = "pkg_000001.kel\xE9zq";
  for (size_t length = 1; length <= letters.size(); ++length) {
    const std::string ending = letters.substr(letters.size() - length);
    std::string upper = ending;
    for (char& c : upper) c = platform::FoldAsciiUpper(c);
    const platform::FileMask mask("*" + ending);
    EXPECT_TRUE(mask.Matches(upper)) << ending;
    EXPECT_TRUE(mask.Matches("x\xE9" + upper)) << ending;
    EXPECT_FALSE(mask.Matches(upper.substr(1))) << ending;
    for (size_t at = 0; at < length; ++at) {
      for (char other : {char(upper[at] ^ 1), char(upper[at] ^ 0x80), '\0'}) {
        std::string name = "ab" + upper;
        name[2 + at] = other;
        EXPECT_FALSE(mask.Matches(name)) << ending << " " << at << " " << int(other);
      }
    }
  }
}

// Texts that match hash alike; at every place of texts from 0 to 17 bytes,
// the 256 bytes give 230 hashes, one for each letter in both cases and one
// for each other byte, so no part of a text is left out of its hash.
TEST(FoldedHashTest, TextsThatMatchHashAlikeAndEveryByteCounts) {
  const std::string letters = "pkg_000001.kel\xE9zq";
  for (size_t length = 0; length <= letters.size(); ++length) {
    const std::string text = letters.substr(0, length);
    std::string upper = text;
    for (char& c : upper) c = platform::FoldAsciiUpper(c);
    EXPECT_EQ(platform::FoldedHash(text), platform::FoldedHash(upper)) << text;
    for (size_t at = 0; at < length; ++at) {
      std::set<uint64_t> hashes;
      std::string changed = text;
      for (int x = 0; x < 256; ++x) {
        changed[at] = char(x);
        hashes.insert(platform::FoldedHash(changed));
        if (x >= 'a' && x <= 'z') {
          std::string capital = changed;
          capital[at] = char(x - 0x20);
          EXPECT_EQ(platform::FoldedHash(changed), platform::FoldedHash(capital)) << changed;
        }
      }
      EXPECT_EQ(hashes.size(), 230u) << text << " at " << at;
    }
  }
  EXPECT_NE(platform::FoldedHash(""), platform::FoldedHash(std::string(1, '\0')));
  EXPECT_NE(platform::FoldedHash("a"), platform::FoldedHash("aa"));
}

// Names chosen to fall on one slot of a 1,024-slot table under one seed
// (as a folder's names could be, were the seed fixed) spread over the table
// under other seeds, and still hash alike with their other letter case.
TEST(FoldedHashTest, NamesCrowdedUnderOneSeedSpreadUnderAnother) {
  constexpr uint64_t kSlots = 1024;
  std::vector<std::string> crowded;
  for (int i = 0; crowded.size() < 64; ++i) {
    const std::string name = "pkg_" + std::to_string(i) + ".kel";
    if (platform::FoldedHash(name, 7) % kSlots == 0) crowded.push_back(name);
  }
  for (uint64_t seed : {uint64_t{8}, uint64_t{0}, uint64_t{0x9E3779B97F4A7C15}}) {
    std::set<uint64_t> slots;
    for (const std::string& name : crowded) {
      slots.insert(platform::FoldedHash(name, seed) % kSlots);
      std::string upper = name;
      for (char& c : upper) c = platform::FoldAsciiUpper(c);
      EXPECT_EQ(platform::FoldedHash(name, seed), platform::FoldedHash(upper, seed)) << name;
    }
    EXPECT_GE(slots.size(), 56u) << "seed " << seed;
  }
}

// Every byte below 0x20, at every place of texts from 1 to 17 bytes, is a
// control byte; no other is (0x20, 0x7F and 0xFF among them).
TEST(HoldsAControlByteTest, EveryByteAtEveryPlace) {
  EXPECT_FALSE(platform::HoldsAControlByte(""));
  for (size_t length = 1; length <= 17; ++length) {
    for (char fill : {'a', ' ', '\xFF', '\x7F'}) {
      std::string text(length, fill);
      for (size_t at = 0; at < length; ++at) {
        int wrong = 0;
        for (int x = 0; x < 256; ++x) {
          text[at] = char(x);
          if (platform::HoldsAControlByte(text) != (x < 0x20)) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "length " << length << " at " << at << " among " << int(fill);
        text[at] = fill;
      }
    }
  }
}

TEST(EqualIgnoringAsciiCaseTest, FoldsOnlyAToZ) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  for (const Case& c : {
           Case{"", "", true},
           Case{"a", "", false},
           Case{"", "a", false},
           Case{"pkg_000001.kel", "PKG_000001.KEL", true},
           Case{"pkg_000001.kel", "PKG_000001.KEX", false},
           Case{"pkg_000001.kel", "PKG_000001.KE", false},
           Case{"pkg_000001.kel", "QKG_000001.kel", false},
           Case{"Maps.kel", "mAPS.KEL", true},
           Case{"\xE4.kel", "\xC4.kel", false},
           Case{"\xE4.kel", "\xE4.KEL", true},
           Case{"[\\]^_`{|}~@", "{|}~\x7F@[\\]^_`", false},
           Case{std::string("a\0b", 3), std::string("A\0B", 3), true},
           Case{std::string("a\0b", 3), std::string("A B", 3), false},
           Case{std::string("a\0b", 3), "a", false},
           Case{std::string(20, '\xFF'), std::string(20, '\xFF'), true},
           Case{std::string(20, '\xFF'), std::string(19, '\xFF') + '\xDF', false},
       }) {
    EXPECT_EQ(platform::EqualIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
  }
}

// Every pair of bytes at every place of texts from 1 to 17 bytes, among
// others in the other case (or 0xFF): only a to z and A to Z match another
// byte, each its own capital or small letter.
TEST(EqualIgnoringAsciiCaseTest, EveryPairOfBytesAtEveryPlace) {
  auto letter_pair = [](int x, int y) { return x >= 'a' && x <= 'z' && y == x - 0x20; };
  for (size_t length = 1; length <= 17; ++length) {
    for (const auto& [fill_a, fill_b] : {std::pair{'q', 'Q'}, std::pair{'\xFF', '\xFF'}}) {
      std::string a(length, fill_a), b(length, fill_b);
      for (size_t at = 0; at < length; ++at) {
        int wrong = 0;
        for (int x = 0; x < 256; ++x) {
          for (int y = 0; y < 256; ++y) {
            a[at] = char(x);
            b[at] = char(y);
            const bool equal = x == y || letter_pair(x, y) || letter_pair(y, x);
            if (platform::EqualIgnoringAsciiCase(a, b) != equal) ++wrong;
          }
        }
        EXPECT_EQ(wrong, 0) << "length " << length << " at " << at << " among " << int(fill_a);
        a[at] = fill_a;
        b[at] = fill_b;
      }
    }
  }
}

// The order must be a strict total order, or sorting would be undefined.
void ExpectTotalOrder(const Names& names) {
  for (const auto& a : names) {
    for (const auto& b : names) {
      int ab = platform::CompareNamesForList(a, b);
      EXPECT_EQ(ab, -platform::CompareNamesForList(b, a)) << a << " " << b;
      EXPECT_EQ(ab == 0, a == b) << a << " " << b;
      for (const auto& c : names) {
        if (ab < 0 && platform::CompareNamesForList(b, c) < 0) {
          EXPECT_LT(platform::CompareNamesForList(a, c), 0) << a << " " << b << " " << c;
        }
      }
    }
  }
}

// The tests run with LC_ALL=C.UTF-8 (see CMakeLists.txt): code point order.
TEST(CompareNamesForListTest, FollowsTheUsersLocaleIgnoringCaseWithTiesByBytes) {
  const char* user_locale = std::getenv("LC_ALL");
  if (user_locale == nullptr || std::string(user_locale) != "C.UTF-8") {
    GTEST_SKIP() << "needs LC_ALL=C.UTF-8";
  }
  Names names = {"\xFF.kel", "zeta.kel",  "\xC3\x89mile.kel", "\xC3\xA9mile.kel", "Beta.kel",
                 "beta.kel", "alpha.kel", "\xFE.kel",         "_x.kel",           "10.kel"};
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return platform::CompareNamesForList(a, b) < 0;
  });
  // Letter case ignored (\xC3\x89 with \xC3\xA9 too), the capital first on a
  // tie; names that do not decode come last, by bytes.
  EXPECT_EQ(names, (Names{"10.kel", "_x.kel", "alpha.kel", "Beta.kel", "beta.kel", "zeta.kel",
                          "\xC3\x89mile.kel", "\xC3\xA9mile.kel", "\xFE.kel", "\xFF.kel"}));
  ExpectTotalOrder(names);
}

// SortNamesForList gives the order of sorting by CompareNamesForList, from
// the names' order and from the reverse.
void ExpectSortedAsCompared(const Names& names) {
  Names by_compare = names;
  std::sort(by_compare.begin(), by_compare.end(), [](const std::string& a, const std::string& b) {
    return platform::CompareNamesForList(a, b) < 0;
  });
  platform::NameList by_keys = ListOf(names);
  platform::SortNamesForList(by_keys);
  EXPECT_EQ(by_keys, ListOf(by_compare));
  platform::NameList reversed = ListOf(Names(names.rbegin(), names.rend()));
  platform::SortNamesForList(reversed);
  EXPECT_EQ(reversed, ListOf(by_compare));
}

// The order written out, for the two locales the tests run in (see
// CMakeLists.txt): C.UTF-8, by code points, and ru_RU.UTF-8, whose collation
// weighs punctuation last and letters with their accents beside them. Both
// ignore letter case, the capital first on a tie; names that do not decode
// come last, by bytes with a to z folded.
TEST(SortNamesForListTest, SortsIntoTheOrderOfTheUsersLocale) {
  const char* user_locale = std::getenv("LC_ALL");
  const std::string locale = user_locale == nullptr ? "" : user_locale;
  const Names in_c_utf8 = {
      "-a.kel",       "10.kel",       "9.kel",        "_a.kel",       "a b.kel",
      "a-b.kel",      "A.KEL",        "a.kel",        "a.kel.kel",    "ab.kel",
      "B.kel",        "b.kel",        "E.kel",        "e.kel",        "ss.kel",
      "z.kel",        "~.kel",        "\xC3\x9F.kel", "\xC3\x89.kel", "\xC3\xA9.kel",
      "\xC3\xAA.kel", "\xCE\xA3.kel", "\xD0\x96.kel", "\xD0\xB6.kel", "\xE2\x82\xAC.kel",
      "A\xFF.kel",    "a\xFF.kel",    "Z\xFF.kel",    "\xC3.kel",     "\xFE.kel",
      "\xFF.kel",     "\xFFY.kel",    "\xFFz.kel",    "\xFF[.kel"};
  const Names in_ru_ru = {
      "\xE2\x82\xAC.kel", "10.kel",       "9.kel",        "a b.kel",      "a-b.kel",
      "ab.kel",           "-a.kel",       "_a.kel",       "A.KEL",        "a.kel",
      "a.kel.kel",        "B.kel",        "b.kel",        "E.kel",        "e.kel",
      "\xC3\x89.kel",     "\xC3\xA9.kel", "\xC3\xAA.kel", "~.kel",        "ss.kel",
      "\xC3\x9F.kel",     "z.kel",        "\xCE\xA3.kel", "\xD0\x96.kel", "\xD0\xB6.kel",
      "A\xFF.kel",        "a\xFF.kel",    "Z\xFF.kel",    "\xC3.kel",     "\xFE.kel",
      "\xFF.kel",         "\xFFY.kel",    "\xFFz.kel",    "\xFF[.kel"};
  const Names* expected = locale == "C.UTF-8"       ? &in_c_utf8
                          : locale == "ru_RU.UTF-8" ? &in_ru_ru
                                                    : nullptr;
  if (expected == nullptr) GTEST_SKIP() << "needs LC_ALL=C.UTF-8 or ru_RU.UTF-8";
  // From a shuffled order and from the reverse.
  Names shuffled = *expected;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20270104));
  for (const Names& given : {shuffled, Names(expected->rbegin(), expected->rend())}) {
    platform::NameList sorted = ListOf(given);
    platform::SortNamesForList(sorted);
    EXPECT_EQ(sorted, ListOf(*expected));
  }
}

TEST(SortNamesForListTest, SortsAsCompareNamesForListDoes) {
  const Names names = {"b.kel",        "B.kel",       "\xC3\xA9.kel",     "\xC3\x89.kel",
                       "e.kel",        "E.kel",       "\xC3\xAA.kel",     "\xC3\x9F.kel",
                       "ss.kel",       "\xFF.kel",    "\xFE.kel",         "a\xFF.kel",
                       "A\xFF.kel",    "\xC3.kel",    "-a.kel",           "_a.kel",
                       "a-b.kel",      "ab.kel",      "a b.kel",          "a.kel",
                       "A.KEL",        "a.kel.kel",   "10.kel",           "9.kel",
                       "~.kel",        "z.kel",       "\xE2\x82\xAC.kel", "\xD0\x96.kel",
                       "\xD0\xB6.kel", "\xCE\xA3.kel"};
  ExpectSortedAsCompared(names);
}

// Random names of characters of every UTF-8 length (and bytes that do not
// decode), sorted both ways.
TEST(SortNamesForListTest, SortsRandomNamesAsCompareNamesForListDoes) {
  const std::vector<std::string> alphabet = {"a",
                                             "B",
                                             "b",
                                             "_",
                                             ".",
                                             "\xC3\xA9",
                                             "\xC3\x89",
                                             "\xD0\xB6",
                                             "\xD0\x96",
                                             "\xE2\x82\xAC",
                                             "\xE4\xB8\xAD",
                                             "\xEF\xBC\xA1",
                                             "\xF0\x9D\x84\x9E",
                                             "\xF0\x9F\x98\x80",
                                             "\xFF"};
  std::mt19937 random(20261221);
  // Short names, and long ones that all begin alike and often differ only
  // past their first eight bytes after that.
  for (const std::string beginning : {"", "a long shared beginning "}) {
    Names names(300);
    for (std::string& name : names) {
      name = beginning;
      for (int i = 1 + static_cast<int>(random() % 12); i > 0; --i) {
        name += alphabet[random() % (beginning.empty() ? alphabet.size() : 4)];
      }
    }
    ExpectSortedAsCompared(names);
  }
}

// Names that mostly share a long beginning, with a few or many others among
// them that begin otherwise and sort before or after them all (every eighth
// name and one or three after each of those share it), and many names that
// share a longer beginning among names that do not.
TEST(SortNamesForListTest, SortsNamesAmongOthersThatBeginOtherwise) {
  std::mt19937 random(20261222);
  const std::vector<std::string> alphabet = {"a", "B", "b", "_", "\xC3\xA9"};
  const auto tail = [&] {
    std::string tail;
    for (int k = 1 + static_cast<int>(random() % 10); k > 0; --k) {
      tail += alphabet[random() % alphabet.size()];
    }
    return tail;
  };
  for (const size_t others_in_eight : {1, 3}) {
    Names names(129);
    for (size_t i = 0; i < names.size(); ++i) {
      const bool other = i % 8 != 0 && i % 8 <= others_in_eight;
      names[i] = other ? (i % 16 < 8 ? "A " : "z ") + tail() : "m long shared beginning " + tail();
    }
    ExpectSortedAsCompared(names);
  }
  Names names(200);
  for (size_t i = 0; i < names.size(); ++i) {
    names[i] = i % 4 == 0 ? "m" + tail() : "m" + std::string(40, 'a') + tail();
  }
  ExpectSortedAsCompared(names);
}

// Many names whose keys are alike, differing only in letter case (every
// case of "kelp.kel"), among a few others: their bytes order them.
TEST(SortNamesForListTest, SortsManyNamesAlikeButForLetterCase) {
  Names names = {"a.kel", "kelp", "kelp.kel.kel", "z.kel"};
  const std::string lower = "kelp.kel";
  for (unsigned upper = 0; upper < 256; ++upper) {
    if (upper & 1u << 4) continue;  // the dot has no upper case
    std::string name = lower;
    for (size_t i = 0; i < name.size(); ++i) {
      if (upper >> i & 1) name[i] = static_cast<char>(std::toupper(name[i]));
    }
    names.push_back(name);
  }
  ASSERT_EQ(names.size(), 4u + 128u);
  ExpectSortedAsCompared(names);
}

// The user's locale decides, whatever locale the program runs in: under
// C.UTF-8 the two names decode and sort by their lower-case forms, under C
// neither decodes and they would sort by bytes, the other way round.
TEST(CompareNamesForListTest, IgnoresTheProgramsOwnLocale) {
  const char* user_locale = std::getenv("LC_ALL");
  if (user_locale == nullptr || std::string(user_locale) != "C.UTF-8") {
    GTEST_SKIP() << "needs LC_ALL=C.UTF-8";
  }
  const Names in_users_order = {
      "\xC3\xA9"
      "a.kel",
      "\xC3\x89"
      "b.kel"};
  for (const char* program_locale : {"C", "C.UTF-8"}) {
    ASSERT_NE(std::setlocale(LC_ALL, program_locale), nullptr);
    Names compared(in_users_order.rbegin(), in_users_order.rend());
    std::sort(compared.begin(), compared.end(), [](const std::string& a, const std::string& b) {
      return platform::CompareNamesForList(a, b) < 0;
    });
    EXPECT_EQ(compared, in_users_order) << program_locale;
    platform::NameList sorted = ListOf(Names(in_users_order.rbegin(), in_users_order.rend()));
    platform::SortNamesForList(sorted);
    EXPECT_EQ(sorted, ListOf(in_users_order)) << program_locale;
  }
  std::setlocale(LC_ALL, "C");
}

}  // namespace

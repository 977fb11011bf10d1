// SPDX-License-Identifier: MIT
// The packed list of texts under the scan's names and the list's entries:
// texts kept whole, an order put on them, texts appended after it.
#include "platform/name_list.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

std::vector<std::string> Texts(const NameList& list) { return {list.begin(), list.end()}; }

TEST(NameListTest, KeepsTextsWholeInTheOrderPutOnThemWithLaterOnesAfterIt) {
  const std::string with_nul("a\0b", 3), long_text(70000, 'x');
  NameList list{"c", "", with_nul, long_text};
  EXPECT_EQ(list.text_bytes(), size_t{70004});
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "", with_nul, long_text}));
  list.Reorder({2, 0, 3, 1});
  EXPECT_EQ(Texts(list), (std::vector<std::string>{with_nul, "c", long_text, ""}));
  list.push_back("d");
  EXPECT_EQ(Texts(list), (std::vector<std::string>{with_nul, "c", long_text, "", "d"}));
  // A second order is of the texts as the first left them.
  list.Reorder({4, 3, 1, 2, 0});
  const std::vector<std::string> reordered{"d", "", "c", long_text, with_nul};
  EXPECT_EQ(Texts(list), reordered);
  list.reserve(100, 100000);
  EXPECT_EQ(Texts(list), reordered);
  EXPECT_EQ(list, (NameList{"d", "", "c", long_text, with_nul}));
  EXPECT_FALSE(list == (NameList{"d", "", "c", long_text}));
}

TEST(NameListTest, AnOrderThatDoesNotFitLeavesTheListAsItWas) {
  NameList list{"a", "b", "c"};
  list.Reorder({2, 0, 1});
  EXPECT_THROW(list.Reorder({0, 1, 3}), std::out_of_range);
  EXPECT_THROW(list.Reorder({0, 1}), std::out_of_range);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "a", "b"}));
}

}  // namespace
}  // namespace platform

// SPDX-License-Identifier: MIT
// The save's choice of road from what it has found, as a table: each row the
// facts a save can meet on a real file system (most of which only root can
// arrange there) and the road it must take. Runs as any user.
#include <cerrno>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/posix/save_road_posix.h"

namespace {

using platform::posix::ChooseRoad;
using platform::posix::Road;
using platform::posix::RoadChoice;
using platform::posix::SaveFacts;

// Checks ChooseRoad as a plain function from facts to a road, with no file touched. Existing and
// With build the SaveFacts of each row, the test's table pairs them with the expected road and
// refusal code, and one loop runs them all. The rows follow the stages of a save: what is known
// beforehand, making the temporary file, carrying over attributes, the rename. Later stages start
// from facts in which the earlier ones went well.
constexpr Road kRename = Road::kRenameOver;
constexpr Road kInPlace = Road::kInPlace;
constexpr Road kRefused = Road::kRefused;

// The base of the rows where a file is already there; rows that start from a bare SaveFacts{}
// stand for a save with no file yet.
SaveFacts Existing() {
  SaveFacts facts;
  facts.file_exists = true;
  return facts;
}

struct Row {
  const char* what;
  SaveFacts facts;
  Road road;
  // Compared only where the road is kRefused; the 0 in other rows is filler and asserts nothing.
  int code;  // of a refusal
};

// Takes the facts by value, so the change falls on a copy and a shared base such as Existing() or
// made can serve many rows. Calls nest to stack facts: given is made plus one more change.
template <typename Change>
SaveFacts With(SaveFacts facts, Change change) {
  change(facts);
  return facts;
}

TEST(SaveRoadTest, EachSetOfFactsTakesItsRoad) {
  // An error of 0 records a step that was tried and succeeded, which the plain rows leave unset.
  const SaveFacts made = With(Existing(), [](SaveFacts& f) { f.create_error = 0; });
  const SaveFacts given = With(made, [](SaveFacts& f) { f.attributes_lost = 0u; });
  // The mark rows add one bit to the archive mark 0x20: 0x21, 0x22 and 0x24 are refused, while
  // 0x20 alone and 0x2020 still rename.
  const std::vector<Row> rows = {
      // Before anything is tried.
      {"no file yet", SaveFacts{}, kRename, 0},
      {"a plain file", Existing(), kRename, 0},
      {"no write bit", With(Existing(), [](SaveFacts& f) { f.has_write_bit = false; }), kRefused,
       5},
      {"Windows' read-only mark",
       With(Existing(), [](SaveFacts& f) { f.windows_attributes = 0x21; }), kRefused, 5},
      {"Windows' hidden mark", With(Existing(), [](SaveFacts& f) { f.windows_attributes = 0x22; }),
       kRefused, 5},
      {"Windows' system mark", With(Existing(), [](SaveFacts& f) { f.windows_attributes = 0x24; }),
       kRefused, 5},
      {"Windows' archive mark alone",
       With(Existing(), [](SaveFacts& f) { f.windows_attributes = 0x20; }), kRename, 0},
      {"Windows' not-indexed and archive marks",
       With(Existing(), [](SaveFacts& f) { f.windows_attributes = 0x2020; }), kRename, 0},
      {"read-only and hard-linked",
       With(Existing(),
            [](SaveFacts& f) {
              f.has_write_bit = false;
              // Two links alone lead to kInPlace, so this row pins the precedence: the missing
              // write bit must win and refuse.
              f.link_count = 2;
            }),
       kRefused, 5},
      {"two names", With(Existing(), [](SaveFacts& f) { f.link_count = 2; }), kInPlace, 0},
      {"an append-only folder",
       With(Existing(), [](SaveFacts& f) { f.folder_refuses_renames = true; }), kInPlace, 0},
      {"asked by a test", With(Existing(), [](SaveFacts& f) { f.in_place_asked = true; }), kInPlace,
       0},
      {"asked by a test, no file yet",
       With(SaveFacts{}, [](SaveFacts& f) { f.in_place_asked = true; }), kRename, 0},
      // The temporary file.
      {"temporary file made", made, kRename, 0},
      {"a folder that takes no new files",
       With(Existing(), [](SaveFacts& f) { f.create_error = EACCES; }), kInPlace, 0},
      {"a folder that refuses new files to all",
       With(Existing(), [](SaveFacts& f) { f.create_error = EPERM; }), kInPlace, 0},
      {"... on a read-only file system",
       With(Existing(), [](SaveFacts& f) { f.create_error = EROFS; }), kInPlace, 0},
      {"no room for the temporary name",
       With(Existing(), [](SaveFacts& f) { f.create_error = ENAMETOOLONG; }), kInPlace, 0},
      {"no room for the temporary name, no file yet",
       With(SaveFacts{}, [](SaveFacts& f) { f.create_error = ENAMETOOLONG; }), kInPlace, 0},
      {"a folder that takes no new files, no file yet",
       With(SaveFacts{}, [](SaveFacts& f) { f.create_error = EACCES; }), kRefused, 5},
      {"a full disk", With(Existing(), [](SaveFacts& f) { f.create_error = ENOSPC; }), kRefused,
       112},
      {"a failing disk", With(Existing(), [](SaveFacts& f) { f.create_error = EIO; }), kRefused,
       1117},
      // The old file's attributes given to the new one.
      {"all given", given, kRename, 0},
      {"owner or group lost", With(made, [](SaveFacts& f) { f.attributes_lost = 1u; }), kInPlace,
       0},
      {"an extended attribute lost", With(made, [](SaveFacts& f) { f.attributes_lost = 2u; }),
       kInPlace, 0},
      {"Windows' attributes lost", With(made, [](SaveFacts& f) { f.attributes_lost = 4u; }),
       kInPlace, 0},
      // The rename.
      {"renamed", With(given, [](SaveFacts& f) { f.rename_error = 0; }), kRename, 0},
      {"a mount point", With(given, [](SaveFacts& f) { f.rename_error = EBUSY; }), kInPlace, 0},
      {"another device", With(given, [](SaveFacts& f) { f.rename_error = EXDEV; }), kInPlace, 0},
      {"a folder that refuses renames", With(given, [](SaveFacts& f) { f.rename_error = EPERM; }),
       kInPlace, 0},
      {"a sticky folder", With(given, [](SaveFacts& f) { f.rename_error = EACCES; }), kInPlace, 0},
      {"a rename that fails otherwise", With(given, [](SaveFacts& f) { f.rename_error = EIO; }),
       kRefused, 1117},
      {"a refused rename, no file any more",
       With(SaveFacts{},
            [](SaveFacts& f) {
              f.create_error = 0;
              // The same EPERM with an existing file gives kInPlace; with file_exists left unset
              // the expected answer is a refusal with code 5.
              f.rename_error = EPERM;
            }),
       kRefused, 5},
  };
  for (const Row& row : rows) {
    const RoadChoice choice = ChooseRoad(row.facts);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and row.what names
    // the one that failed.
    EXPECT_EQ(choice.road, row.road) << row.what;
    if (row.road == kRefused) {
      EXPECT_EQ(choice.code, row.code) << row.what;
    }
  }
}

}  // namespace

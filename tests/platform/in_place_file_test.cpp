// SPDX-License-Identifier: MIT
// The in-place road knows no format of its own: it hides old bytes with the
// mark and the line end it is handed, here those of a format that is not the
// mount file's ('#' ends the data, ';' ends a line, an LF after it belongs to
// the line end). Runs on a file in memory that records each write.
#include "platform/in_place_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "platform/file_system.h"

namespace {

constexpr platform::DataEnding kSemicolonLines = {'#', ';', '\n'};

struct Write {
  uint64_t offset;
  std::string bytes;
  bool operator==(const Write&) const = default;
};

void PrintTo(const Write& write, std::ostream* os) {
  *os << write.offset << ":" << testing::PrintToString(write.bytes);
}

struct MemoryFile {
  std::string bytes;
  std::vector<Write> writes;
};

class MemorySteps : public platform::InPlaceSteps {
 public:
  explicit MemorySteps(MemoryFile& file) : file_(file) {}
  void WriteAt(const char* data, size_t n, uint64_t offset) override {
    if (file_.bytes.size() < offset + n) file_.bytes.resize(offset + n, '\0');
    file_.bytes.replace(offset, n, data, n);
    file_.writes.push_back({offset, std::string(data, n)});
  }
  void Sync() override {}
  void Truncate(uint64_t size) override { file_.bytes.resize(size); }
  void Grow(uint64_t size) override { file_.bytes.resize(size, '\0'); }

 private:
  MemoryFile& file_;
};

TEST(InPlaceFileTest, HidesOldBytesWithTheMarkAndLineEndItIsHanded) {
  struct Case {
    const char* what;
    std::string old_bytes, new_bytes;
    std::vector<Write> writes;
  };
  const std::vector<Case> cases = {
      // Shorter: the new content with its last byte held back as the mark,
      // the cut, then that byte.
      {"shorter", "3;aaaa;bbbb;cccc;", "1;dd;", {{0, "1;dd#"}, {4, ";"}}},
      // Longer: the mark in place of the old last line end first.
      {"longer", "1;aa;", "2;aa;bbbbbb;", {{4, "#"}, {0, "2;aa;bbbbbb;"}}},
      // A line end with the byte that may follow it: the mark takes the
      // place of its first byte.
      {"longer, LF taken into the line end",
       "1;\naa;\n",
       "2;\naa;\nbb;\n",
       {{5, "#"}, {0, "2;\naa;\nbb;\n"}}},
  };
  for (const Case& c : cases) {
    MemoryFile file{c.old_bytes, {}};
    platform::InPlaceFile in_place(std::make_unique<MemorySteps>(file), c.old_bytes, 4096,
                                   kSemicolonLines);
    in_place.Write(c.new_bytes.data(), c.new_bytes.size());
    in_place.Commit();
    EXPECT_EQ(file.bytes, c.new_bytes) << c.what;
    EXPECT_EQ(file.writes, c.writes) << c.what;
  }
}

}  // namespace

// SPDX-License-Identifier: MIT
// The mount file's line rules, on real files in a fresh folder.
#include "mountlist/mount_file.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/exception.h"
#include "tests/testutil/fault_injection_file_system.h"
#include "tests/testutil/temp_folder.h"

namespace {

using mountlist::MountFileReader;
using mountlist::MountFileWriter;
using mountlist_test::FaultInjectionFileSystem;
using mountlist_test::ReadBytes;
using mountlist_test::TempFolder;
using mountlist_test::WriteBytes;
using Lines = std::vector<std::string>;

// Names made of bytes other than CR, LF and 0x1A, with a TAB, a NUL and a
// high byte among them.
const std::string kA = "a\tk\xE4l.kel";
const std::string kB = std::string("b\0 .kel", 7);
const std::string kCrLf = "\r\n";
const std::string kMark = "\x1A";

// What the build reads: ReadText, then ReadLine as long as AtEnd gives no.
Lines ReadAsTheBuildDoes(platform::FileSystem& fs = platform::FileSystem::Default()) {
  MountFileReader reader(fs);
  reader.Open();
  Lines lines = {reader.ReadText()};
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  reader.Close();
  return lines;
}

class MountFileTest : public testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(MountFileTest, ReaderYieldsTheLinesOfTheTable) {
  struct Case {
    std::string bytes;
    Lines expected;  // ReadText's text, then each ReadLine's
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"", {""}},
      {"3", {"3"}},
      {"3" + kCrLf, {"3", ""}},
      {"3" + kCrLf + kA + kCrLf + kB + kCrLf, {"3", "", kA, kB}},
      {"3" + kCrLf + kA + kCrLf + kB, {"3", "", kA, kB}},
      {"3\r" + kA + "\r" + kB + "\r", {"3", "", kA, kB}},
      {"3\n" + kA + "\n" + kB + "\n", {"3\n" + kA + "\n" + kB + "\n"}},
      {"3" + kCrLf + kCrLf + kA + kCrLf, {"3", "", "", kA}},
      {"3\r\r\n" + kA + kCrLf, {"3", "", "", kA}},
      {"3" + kCrLf + "\n" + kA + kCrLf, {"3", "", "\n" + kA}},
      {"3" + kCrLf + kA + kMark + kB + kCrLf, {"3", "", kA}},
      {"12" + kMark + kA + kCrLf, {"12"}},
      {kMark + "3" + kCrLf + kA + kCrLf, {""}},
      {bom + "3" + kCrLf + kA + kCrLf, {bom + "3", "", kA}},
      // Further edges: blanks kept, LF CR, a CR as the very last byte.
      {"1" + kCrLf + " a.kel " + kCrLf, {"1", "", " a.kel "}},
      {"1" + kCrLf + "a\n\rb", {"1", "", "a\n", "b"}},
      {"1\r", {"1", ""}},
  };
  for (const Case& c : cases) {
    WriteBytes("kel.ini", c.bytes);
    EXPECT_EQ(ReadAsTheBuildDoes(), c.expected) << testing::PrintToString(c.bytes);
  }
}

TEST_F(MountFileTest, LinesAcrossBlockBordersAndLongLinesComeWhole) {
  const std::string long_name(200000, 'x');  // over three blocks of 64 KiB
  // After "1" CR: the next CR is byte 65,535, the last of a block.
  const std::string at_border(65533, 'y');
  struct Case {
    std::string bytes;
    Lines expected;
  };
  const Case cases[] = {
      {"1" + kCrLf + long_name + kCrLf, {"1", "", long_name}},
      {"1\r" + at_border + kCrLf + kA, {"1", "", at_border, kA}},
      {"1\r" + at_border + "\r" + kMark + kA, {"1", "", at_border}},
      {"1" + kCrLf + std::string(70000, 'z'), {"1", "", std::string(70000, 'z')}},
  };
  for (const Case& c : cases) {
    WriteBytes("kel.ini", c.bytes);
    EXPECT_EQ(ReadAsTheBuildDoes(), c.expected) << c.bytes.size();
  }
}

TEST_F(MountFileTest, ReaderFetchesBlocksOf64KiBAndNothingAfterTheMark) {
  const std::string line(70000, 'n');
  WriteBytes("kel.ini", "1" + kCrLf + line + kMark + std::string(100000, 'q'));
  FaultInjectionFileSystem fs;
  EXPECT_EQ(ReadAsTheBuildDoes(fs), (Lines{"1", "", line}));
  // Bytes 0..65,535, then the next block, which holds the mark: no third fetch.
  EXPECT_EQ(fs.read_requests(), (std::vector<size_t>{65536, 65536}));
}

TEST_F(MountFileTest, AtTheMarkReadsYieldNothingAndStay) {
  WriteBytes("kel.ini", "1" + kMark + "2\r\n");
  MountFileReader reader;
  reader.Open();
  EXPECT_EQ(reader.ReadLine(), "1");
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadText(), "");
    EXPECT_EQ(reader.ReadLine(), "");
  }
}

// A mount file is a few kilobytes. One of up to 16 MiB is read whole, its
// one line kept whole however long; a larger one, such as a sparse file of
// 50 GB with no line end, is refused with "I/O error 223" before a byte of it
// is read.
TEST_F(MountFileTest, ReaderRefusesAFileLargerThan16MiB) {
  constexpr uintmax_t kLimit = 16777216;
  const std::string name_line(kLimit - 3, 'w');
  WriteBytes("kel.ini", "1" + kCrLf + name_line);
  ASSERT_EQ(std::filesystem::file_size("kel.ini"), kLimit);
  EXPECT_EQ(ReadAsTheBuildDoes(), (Lines{"1", "", name_line}));
  for (uintmax_t size : {kLimit + 1, uintmax_t{50} << 30}) {
    SCOPED_TRACE(size);
    std::error_code resized;
    std::filesystem::resize_file("kel.ini", size, resized);
    if (resized && size > kLimit + 1) {
      // Under Wine a file of 50 GB could not always be made ("File too
      // large" with 46 GB free): the row is left out there, the one just past
      // the limit never is.
      std::cout << "no file of " << size << " bytes here: " << resized.message() << "\n";
      continue;
    }
    ASSERT_FALSE(resized) << resized.message();
    FaultInjectionFileSystem fs;
    MountFileReader reader(fs);
    try {
      reader.Open();
      ADD_FAILURE() << "opened";
    } catch (const platform::EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), 223);
      EXPECT_EQ(error.Message(), "I/O error 223");
    }
    EXPECT_TRUE(fs.read_requests().empty());
  }
}

TEST_F(MountFileTest, ReadOnlyFileCanBeRead) {
  WriteBytes("kel.ini", "0\r\n", 0444);
  EXPECT_EQ(ReadAsTheBuildDoes(), (Lines{"0", ""}));
}

// Writes a count and names as the save does; returns the file's bytes.
std::string Save(int32_t count, const Lines& names,
                 platform::FileSystem& fs = platform::FileSystem::Default()) {
  MountFileWriter writer(fs);
  writer.Open();
  writer.WriteNumberLine(count);
  for (const std::string& name : names) writer.WriteTextLine(name);
  writer.Close();
  return ReadBytes("kel.ini").value_or("<none>");
}

TEST_F(MountFileTest, WriterBytes) {
  struct Case {
    int32_t count;
    Lines names;
    std::string bytes;
  };
  const Case cases[] = {
      {0, {}, "0\r\n"},
      {12, {}, "12\r\n"},
      {-5, {}, "-5\r\n"},
      {INT32_MIN, {}, "-2147483648\r\n"},
      {2, {kA, kB}, "2\r\n" + kA + "\r\n" + kB + "\r\n"},
      {1, {"with\nLF "}, "1\r\nwith\nLF \r\n"},
      {1, {""}, "1\r\n\r\n"},
  };
  for (const Case& c : cases) {
    WriteBytes("kel.ini", std::string(500, 'o'));  // a longer old file leaves nothing behind
    EXPECT_EQ(Save(c.count, c.names), c.bytes) << c.count;
  }
}

TEST_F(MountFileTest, WriterCreatesAMissingFileWithNormalPermissions) {
  mode_t old_mask = ::umask(022);
  EXPECT_EQ(Save(0, {}), "0\r\n");
  ::umask(old_mask);
  EXPECT_EQ(mountlist_test::ModeOf("kel.ini"), 0644u);
  EXPECT_EQ(mountlist_test::ListFolder(), "kel.ini");  // no temporary file left behind
}

TEST_F(MountFileTest, WriterWritesFullBlocksAndTheRestAtClose) {
  struct Case {
    Lines names;
    std::vector<size_t> writes;
  };
  const Case cases[] = {
      {{"a.kel"}, {10}},                          // under 128 bytes: one write, at Close
      {{std::string(123, 'x')}, {128}},           // exactly one block
      {{std::string(297, 'x')}, {128, 128, 46}},  // a long line is cut into blocks
  };
  for (const Case& c : cases) {
    FaultInjectionFileSystem fs;
    Save(1, c.names, fs);
    EXPECT_EQ(fs.write_sizes(), c.writes);
  }
}

// CR and the end-of-data mark 0x1A, at every place of names from 1 to 17
// bytes, keep a name from one line; no other byte does (among others that
// lie below 0x20 too, and among 0xFF).
TEST(FitsOnALineTest, EveryByteAtEveryPlace) {
  EXPECT_TRUE(mountlist::FitsOnALine(""));
  for (size_t length = 1; length <= 17; ++length) {
    for (char fill : {'a', '\x1F', '\xFF', '\0'}) {
      std::string name(length, fill);
      for (size_t at = 0; at < length; ++at) {
        int wrong = 0;
        for (int x = 0; x < 256; ++x) {
          name[at] = char(x);
          if (mountlist::FitsOnALine(name) != (x != 0x0D && x != 0x1A)) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "length " << length << " at " << at << " among " << int(fill);
        name[at] = fill;
      }
    }
  }
}

TEST_F(MountFileTest, WhatTheWriterWritesReadsBackByteForByte) {
  Lines names = {kA, kB, " blank ", std::string(5000, 'L'), "\xFF\x80", "a\nb"};
  Save(static_cast<int32_t>(names.size()), names);
  Lines expected = {"6", ""};
  expected.insert(expected.end(), names.begin(), names.end());
  EXPECT_EQ(ReadAsTheBuildDoes(), expected);
}

}  // namespace

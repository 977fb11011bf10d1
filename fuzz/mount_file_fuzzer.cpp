// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes through the reader, the build and the save, on real
// files in a real folder, and checks that every name comes back byte for
// byte: in the list as an independent reading of the line rules finds it, in
// the saved file, and in a second build from that file.
//
// The input: two bytes of settings, then the mount file, then, after the last
// '/', package file names separated by NUL bytes, made real files (".kel"
// appended) for the directory scan. The settings tick package entries and
// make the fault-injecting file system fail a read, a write or the commit; a
// failed save must leave the mount file's bytes as they were.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mountlist/mount_file.h"
#include "mountlist/mount_list.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/scan_directory.h"
#include "tests/testutil/fault_injection_file_system.h"
#include "tests/testutil/vector_mount_list.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "mount file fuzzer: %s\n", what);
  std::abort();
}

// The non-empty name lines of a mount file, read without the reader: the data
// ends at the first 0x1A; the count line runs to the first CR; each further
// line ends at CR with an optional LF after it.
std::vector<std::string> ExpectedNames(std::string data, std::string* count_line) {
  data = data.substr(0, data.find('\x1A'));
  size_t cr = data.find('\r');
  *count_line = data.substr(0, cr);
  std::vector<std::string> names;
  if (cr == std::string::npos) return names;
  size_t pos = cr + 1;
  if (pos < data.size() && data[pos] == '\n') ++pos;
  while (pos < data.size()) {
    size_t end = data.find('\r', pos);
    std::string line = data.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!line.empty()) names.push_back(line);
    if (end == std::string::npos) break;
    pos = end + 1;
    if (pos < data.size() && data[pos] == '\n') ++pos;
  }
  return names;
}

std::string ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void EnterScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelini-fuzz-XXXXXX";
  Check(::mkdtemp(dir.data()) != nullptr, "cannot make a scratch folder");
  Check(::chdir(dir.c_str()) == 0, "cannot enter the scratch folder");
}

// Makes each name of `names` (NUL-separated) a file, ".kel" appended, where
// the file system takes it; returns the files made.
std::vector<std::string> MakePackageFiles(const std::string& names) {
  std::vector<std::string> made;
  size_t pos = 0;
  while (pos <= names.size() && made.size() < 16) {
    size_t end = std::min(names.find('\0', pos), names.size());
    std::string name = names.substr(pos, end - pos) + ".kel";
    pos = end + 1;
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) continue;  // too long, a second spelling, or a name a file cannot have
    ::close(fd);
    made.push_back(name);
  }
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool entered = (EnterScratchFolder(), true);
  (void)entered;
  if (size < 2) return 0;
  const uint8_t settings = data[0], fault_at = static_cast<uint8_t>(data[1] % 16 + 1);
  const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t slash = input.rfind('/');
  const std::string bytes = input.substr(0, slash);
  const std::vector<std::string> files =
      MakePackageFiles(slash == std::string::npos ? "" : input.substr(slash + 1));
  {
    std::ofstream out(mountlist::kMountFileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string count_line;
  const std::vector<std::string> names = ExpectedNames(bytes, &count_line);

  mountlist_test::FaultInjectionFileSystem fs;
  switch (settings & 3) {
    case 1:
      fs.FailRead(fault_at, platform::kIoDevice);
      break;
    case 2:
      fs.FailWrite(fault_at, platform::kDiskFull);
      break;
    case 3:
      fs.FailCommit(platform::kDiskFull);
      break;
  }

  // The build: the file's names, checked, then the scan's names that match none.
  mountlist::VectorMountList list;
  mountlist::StringSink label;
  mountlist::FixedPackageNames scan(platform::ScanDirectory(fs, ".", mountlist::kPackageMask));
  int loaded = 0;
  bool built = true;
  try {
    mountlist::BuildMountList(list, label, loaded, scan, fs);
  } catch (const platform::EInOutError& error) {
    Check((settings & 3) == 1 && error.ErrorCode() == platform::kIoDevice, "build failed");
    built = false;
  }
  Check(loaded == (built ? 1 : 0), "loaded flag wrong");
  if (built) {
    Check(label.text() == std::to_string(list.Count()), "count label is not the entry count");
    Check(list.Count() >= static_cast<int>(names.size()), "names lost");
  }
  for (int i = 0; i < list.Count(); ++i) {
    if (i < static_cast<int>(names.size())) {
      Check(list.Text(i) == names[static_cast<size_t>(i)], "a name changed on reading");
      Check(list.Checked(i) == built, "a name line is not checked");
      continue;
    }
    Check(!list.Checked(i), "a package file is checked");
    for (int j = 0; j < i; ++j) Check(!mountlist::NamesMatch(list.Text(j), list.Text(i)), "dup");
    if (settings & (4 << (i % 6))) list.SetChecked(i, true);  // ticked by the user
  }

  // The save writes exactly the checked names, and they read back whole; a
  // failed one leaves the old bytes.
  std::string expected = std::to_string(mountlist::CountChecked(list)) + "\r\n";
  std::vector<std::string> checked;
  for (int i = 0; i < list.Count(); ++i) {
    if (!list.Checked(i)) continue;
    checked.emplace_back(list.Text(i));
    expected += std::string(list.Text(i)) + "\r\n";
  }
  bool saved = true;
  try {
    mountlist::SaveMountList(list, fs);
  } catch (const platform::EInOutError& error) {
    Check((settings & 3) >= 2 && error.ErrorCode() == platform::kDiskFull, "save failed");
    saved = false;
  }
  Check(ReadFile(mountlist::kMountFileName) == (saved ? expected : bytes),
        saved ? "saved bytes differ" : "a failed save changed the file");

  if (saved) {
    mountlist::VectorMountList again;
    mountlist::FixedPackageNames none;
    int loaded_again = 0;
    mountlist::BuildMountList(again, label, loaded_again, none);
    Check(again.Count() == static_cast<int>(checked.size()), "second build differs in count");
    for (size_t i = 0; i < checked.size(); ++i) {
      Check(again.Text(static_cast<int>(i)) == checked[i], "a name changed on the round trip");
    }
  }
  for (const std::string& file : files) ::unlink(file.c_str());
  return 0;
}

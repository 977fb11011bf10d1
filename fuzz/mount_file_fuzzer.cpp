// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes as the mount file through the reader, the build and
// the save, on real files, and checks that every name comes back byte for
// byte: in the list as an independent reading of the line rules finds it, in
// the saved file, and in a second build from that file.
#include <unistd.h>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool entered = (EnterScratchFolder(), true);
  (void)entered;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(mountlist::kMountFileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string count_line;
  const std::vector<std::string> names = ExpectedNames(bytes, &count_line);

  // The build: the file's names, checked, then the scan's names that match none.
  const std::vector<std::string> packages = {"pkg.kel", "PKG.KEL", "Other.kel"};
  mountlist::VectorMountList list;
  mountlist::StringSink label;
  mountlist::FixedPackageNames scan(packages);
  int loaded = 0;
  mountlist::BuildMountList(list, label, loaded, scan);
  Check(loaded == 1, "build did not complete");
  Check(label.text() == std::to_string(list.Count()), "count label is not the entry count");
  Check(list.Count() >= static_cast<int>(names.size()), "names lost");
  for (size_t i = 0; i < names.size(); ++i) {
    Check(list.Text(static_cast<int>(i)) == names[i], "a name changed on reading");
    Check(list.Checked(static_cast<int>(i)), "a name line is not checked");
  }
  for (int i = static_cast<int>(names.size()); i < list.Count(); ++i) {
    Check(!list.Checked(i), "a package file is checked");
    for (int j = 0; j < i; ++j) Check(!mountlist::NamesMatch(list.Text(j), list.Text(i)), "dup");
  }

  // The save writes exactly the checked names, and they read back whole.
  mountlist::SaveMountList(list);
  std::string expected = std::to_string(names.size()) + "\r\n";
  for (const std::string& name : names) expected += name + "\r\n";
  Check(ReadFile(mountlist::kMountFileName) == expected, "saved bytes differ");

  mountlist::VectorMountList again;
  mountlist::FixedPackageNames none;
  int loaded_again = 0;
  mountlist::BuildMountList(again, label, loaded_again, none);
  Check(again.Count() == static_cast<int>(names.size()), "second build differs in count");
  for (size_t i = 0; i < names.size(); ++i) {
    Check(again.Text(static_cast<int>(i)) == names[i], "a name changed on the round trip");
  }
  return 0;
}

// SPDX-License-Identifier: MIT
#include "mountlist/mount_list.h"

#include <string>
#include <unordered_set>

#include "mountlist/mount_file.h"
#include "platform/names.h"

namespace mountlist {
std::vector<std::string> ScanPackageFiles(platform::FileSystem& fs, const std::string& directory) {
  return platform::ScanDirectory(fs, directory, kPackageMask);
}

DirectoryScan::DirectoryScan(platform::FileSystem& fs)
    : fs_(fs), directory_(fs.CurrentDirectory()) {}

void DirectoryScan::ReadOnce() {
  if (read_) return;
  read_ = true;
  names_ = ScanPackageFiles(fs_, directory_);
}

int DirectoryScan::Count() {
  ReadOnce();
  return static_cast<int>(names_.size());
}

std::string DirectoryScan::Name(int i) {
  ReadOnce();
  return names_.at(static_cast<size_t>(i));
}

void BuildMountList(MountList& list, TextSink& count_label, int& loaded, PackageNames& scan,
                    platform::FileSystem& fs) {
  if (loaded == 1) return;
  MountFileReader reader(fs);
  reader.Open();
  count_label.SetText(reader.ReadText());
  while (!reader.AtEnd()) {
    std::string line = reader.ReadLine();
    if (!line.empty()) list.Append(line);
  }
  int count = list.Count();
  for (int i = 0; i < count; ++i) list.SetChecked(i, true);
  reader.Close();
  MergeDirectoryNames(list, scan);
  count_label.SetText(std::to_string(list.Count()));
  loaded = 1;
}

void MergeDirectoryNames(MountList& list, PackageNames& scan) {
  int names = scan.Count();
  // The folded texts of every entry so far; a name is new when its folded
  // form is absent, which is NamesMatch against each entry.
  std::unordered_set<std::string> taken;
  int entries = list.Count();
  taken.reserve(static_cast<size_t>(entries) + static_cast<size_t>(names));
  for (int i = 0; i < entries; ++i) taken.insert(platform::FoldedAsciiUpper(list.Text(i)));
  for (int i = 0; i < names; ++i) {
    std::string name = scan.Name(i);
    std::string folded = platform::FoldedAsciiUpper(name);
    if (taken.contains(folded)) continue;
    list.Append(name);
    taken.insert(std::move(folded));
  }
}

bool NamesMatch(std::string_view a, std::string_view b) {
  return platform::EqualIgnoringAsciiCase(a, b);
}

int CountChecked(const MountList& list) {
  int checked = 0;
  int count = list.Count();
  for (int i = 0; i < count; ++i) {
    if (list.Checked(i)) ++checked;
  }
  return checked;
}

void SaveMountList(const MountList& list, platform::FileSystem& fs) {
  int checked = CountChecked(list);
  MountFileWriter writer(fs);
  writer.Open();
  writer.WriteNumberLine(checked);
  int count = list.Count();
  for (int i = 0; i < count; ++i) {
    if (list.Checked(i)) writer.WriteTextLine(list.Text(i));
  }
  writer.Close();
}

}  // namespace mountlist

// SPDX-License-Identifier: MIT
#include "mountlist/mount_list.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "mountlist/mount_file.h"
#include "platform/end_request.h"
#include "platform/exception.h"
#include "platform/file_name_rules.h"

namespace mountlist {
namespace {

// The entries of a list found by their text with a to z folded: a table of
// entry indices, each text compared where the list keeps it, so that no
// text is copied. The table is at most three quarters full: made with room
// for `capacity` entries, it doubles (and places every entry again) when an
// Insert would pass that, so a probe always ends at an empty slot. Its hash
// is seeded anew for each index: names a folder holds cannot have been
// chosen to crowd one run of slots and make every probe walk it.
class FoldedIndex {
 public:
  FoldedIndex(const MountList& list, size_t capacity) : list_(list), seed_(NewSeed()) {
    size_t slots = 16;
    while (slots < capacity + capacity / 3 + 1) slots *= 2;
    slots_.assign(slots, kEmpty);
  }

  // The hash of `text` that Contains and Insert take.
  uint64_t Hash(std::string_view text) const { return platform::FoldedHash(text, seed_); }

  // Whether an entry's text matches `text`, whose hash is `hash`.
  bool Contains(std::string_view text, uint64_t hash) const {
    for (size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at] == kEmpty) return false;
      if (NamesMatch(list_.Text(static_cast<int>(slots_[at])), text)) return true;
    }
  }

  // Adds `entry`, whose text's hash is `hash`.
  void Insert(int entry, uint64_t hash) {
    if ((size_ + 1) * 4 > slots_.size() * 3) Grow();
    Place(static_cast<uint32_t>(entry), hash);
    ++size_;
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;

  static uint64_t NewSeed() {
    try {
      std::random_device random;
      return (uint64_t{random()} << 32) ^ random();
    } catch (const std::exception&) {
      // No source of randomness: the hash still finds every name, as a
      // fixed one does.
      return 0;
    }
  }

  void Place(uint32_t entry, uint64_t hash) {
    size_t at = hash & (slots_.size() - 1);
    while (slots_[at] != kEmpty) at = (at + 1) & (slots_.size() - 1);
    slots_[at] = entry;
  }

  void Grow() {
    std::vector<uint32_t> old(slots_.size() * 2, kEmpty);
    old.swap(slots_);
    for (uint32_t entry : old) {
      if (entry != kEmpty) Place(entry, Hash(list_.Text(static_cast<int>(entry))));
    }
  }

  const MountList& list_;
  const uint64_t seed_;
  std::vector<uint32_t> slots_;
  size_t size_ = 0;
};

}  // namespace

void MountFileRead::RaiseIfFailed() const {
  if (failure_ != nullptr) std::rethrow_exception(failure_);
}

void BuildMountList(MountList& list, TextSink& count_label, int& loaded, PackageNames& scan,
                    MountFileRead& read, platform::FileSystem& fs) {
  if (loaded == 1) return;
  MountFileReader reader(fs);
  try {
    reader.Open();
  } catch (const platform::EInOutError& error) {
    if (error.ErrorCode() != platform::kFileNotFound) read.failure_ = std::current_exception();
    throw;
  }
  try {
    count_label.SetText(reader.ReadText());
    while (!reader.AtEnd()) {
      std::string line = reader.ReadLine();
      if (!line.empty()) list.Append(line);
    }
    int count = list.Count();
    for (int i = 0; i < count; ++i) list.SetChecked(i, true);
    reader.Close();
  } catch (...) {
    read.failure_ = std::current_exception();
    throw;
  }
  MergeDirectoryNames(list, scan);
  count_label.SetText(std::to_string(list.Count()));
  loaded = 1;
}

void BuildMountList(MountList& list, TextSink& count_label, int& loaded, PackageNames& scan,
                    platform::FileSystem& fs) {
  MountFileRead read;
  BuildMountList(list, count_label, loaded, scan, read, fs);
}

void MergeDirectoryNames(MountList& list, PackageNames& scan) {
  const std::shared_ptr<const platform::NameList> names = scan.Names();
  // Every entry so far, by folded text; a name is new when none matches it,
  // which is NamesMatch against each entry.
  int entries = list.Count();
  // Room for every name, made before the index: the entries held are copied
  // once, not at each growth, while the index and the names are held too.
  list.Reserve(names->size());
  FoldedIndex taken(list, static_cast<size_t>(entries) + names->size());
  for (int i = 0; i < entries; ++i) {
    const uint64_t hash = taken.Hash(list.Text(i));
    if (!taken.Contains(list.Text(i), hash)) taken.Insert(i, hash);
  }
  // The names are appended as shares of the scan's, which a list may keep
  // in place of copies.
  for (size_t i = 0; i < names->size(); ++i) {
    const std::string_view name = (*names)[i];
    if (!FitsOnALine(name)) continue;
    const uint64_t hash = taken.Hash(name);
    if (taken.Contains(name, hash)) continue;
    taken.Insert(list.AppendShared(names, i), hash);
  }
}

bool NamesMatch(std::string_view a, std::string_view b) {
  return platform::NamesEqualIgnoringCase(a, b);
}

int CountChecked(const MountList& list) {
  int checked = 0;
  int count = list.Count();
  for (int i = 0; i < count; ++i) {
    if (list.Checked(i)) ++checked;
  }
  return checked;
}

void SaveMountList(const MountList& list, const MountFileRead& read, platform::FileSystem& fs) {
  read.RaiseIfFailed();
  SaveMountList(list, fs);
}

void SaveMountList(const MountList& list, platform::FileSystem& fs) {
  // A request to end the program waits for the save's end: cut midway, a
  // save written in place could leave the mount file half old, half new.
  platform::EndRequestsWait end_requests;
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

// SPDX-License-Identifier: MIT
#include "tests/testutil/cut_steps.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "mountlist/mount_file.h"
#include "platform/exception.h"
#include "platform/file_system.h"

namespace mountlist_test {

bool StepBudget::Take() {
  if (cut_) return fails_;
  if (left_ == 0) {
    cut_ = true;
    if (fails_) throw platform::EInOutError(platform::kIoDevice);
    throw SaveCut();
  }
  if (left_ > 0) --left_;
  ++taken_;
  return true;
}

// Steps asked after the cut (the put-back that a killed process never runs)
// do nothing.
bool CuttingInPlaceSteps::Step() { return budget_.Take(); }

void CuttingInPlaceSteps::WriteAt(const char* data, size_t n, uint64_t offset) {
  // One step for each page of the file that the write touches.
  while (n > 0) {
    const size_t in_page = std::min<size_t>(n, page_size_ - offset % page_size_);
    if (!Step()) return;
    std::string& now = file_.now;
    if (now.size() < offset) now.resize(offset, '\0');
    now.replace(offset, std::min<size_t>(in_page, now.size() - offset), data, in_page);
    file_.changes.push_back({FileChange::kWrite, offset, std::string(data, in_page)});
    data += in_page;
    n -= in_page;
    offset += in_page;
  }
}

void CuttingInPlaceSteps::Sync() {
  if (!Step()) return;
  file_.synced = file_.now;
  file_.changes.push_back({FileChange::kFlush, 0, {}});
}

void CuttingInPlaceSteps::SetSize(uint64_t size) {
  if (!Step()) return;
  file_.now.resize(size, '\0');
  file_.changes.push_back({FileChange::kSetSize, size, {}});
}

void CuttingInPlaceSteps::Truncate(uint64_t size) { SetSize(size); }

void CuttingInPlaceSteps::Grow(uint64_t size) { SetSize(size); }

uint64_t CuttingInPlaceSteps::DropUnit() { return drop_ == Drop::kCannot ? 0 : page_size_; }

bool CuttingInPlaceSteps::DropFront(uint64_t n) {
  if (drop_ == Drop::kCannot || !Step()) return false;
  const size_t size = file_.now.size();
  file_.now.erase(0, n);
  file_.changes.push_back({FileChange::kDropFront, n, {}});
  if (drop_ == Drop::kThenResize) {
    file_.now.resize(size, '\0');  // the data moved, the size not yet set
    if (!Step()) return true;
    file_.now.resize(size - n);
  }
  return true;
}

namespace {

// The file system's block: what a drop takes whole, and what a truncation
// zeroes past the new end.
constexpr uint64_t kBlock = 4096;
// The most contents of the changed pages of one moment taken one by one.
constexpr uint64_t kEveryChoiceLimit = 4096;

// What the file system's records say of the file: its size, and which
// stored unit (page or sector) lies at each unit of it; -1 for a hole.
struct Layout {
  uint64_t size = 0;
  std::vector<int> units;
};

// A stored unit that must be on disk, at least at one of its contents,
// wherever a record change is: {unit, index of the content}.
using Needs = std::vector<std::pair<int, size_t>>;

// The file on disk as a power cut may find it: the changes since the last
// flush replayed, every content a cut may leave visited at each flush.
class PowerCutDisk {
 public:
  PowerCutDisk(const std::string& initial, Persistence persistence, Drop drop,
               const std::function<void(const std::string&)>& visit)
      : unit_(persistence == Persistence::kWeak512 ? 512 : 4096),
        ordered_(persistence == Persistence::kOrdered4k),
        drop_(drop),
        visit_(visit) {
    for (size_t at = 0; at < initial.size(); at += unit_) {
      layout_.units.push_back(NewUnit());
      stored_.back() = initial.substr(at, unit_);
      stored_.back().resize(unit_, '\0');
    }
    layout_.size = initial.size();
    Flush();
  }

  void Apply(const FileChange& change) {
    switch (change.kind) {
      case FileChange::kWrite:
        Write(change.at, change.bytes);
        break;
      case FileChange::kSetSize:
        SetSize(change.at);
        break;
      case FileChange::kDropFront:
        DropFront(change.at);
        break;
      case FileChange::kFlush:
        Flush();
        break;
    }
  }

  // Visits every content a cut since the last flush may leave; then all is
  // on disk.
  void Flush() {
    for (size_t k = 0; k < layouts_.size(); ++k) VisitLayout(k);
    layouts_ = {layout_};
    needs_ = {Needs()};
    versions_.clear();
  }

 private:
  int NewUnit() {
    stored_.emplace_back(unit_, '\0');
    return static_cast<int>(stored_.size() - 1);
  }

  // Changes stored unit `id` (its bytes from `at` on to `bytes`); gives the
  // index of its new content.
  size_t Change(int id, size_t at, std::string_view bytes) {
    std::vector<std::string>& versions = versions_[id];
    if (versions.empty()) versions.push_back(stored_[id]);  // as flushed
    stored_[id].replace(at, bytes.size(), bytes);
    versions.push_back(stored_[id]);
    return versions.size() - 1;
  }

  void ChangeLayout(Needs needs) {
    layouts_.push_back(layout_);
    needs_.push_back(std::move(needs));
  }

  void Write(uint64_t at, const std::string& bytes) {
    const uint64_t old_size = layout_.size;
    bool mapped = false;
    Needs needs;
    for (uint64_t done = 0; done < bytes.size();) {
      const uint64_t unit = (at + done) / unit_, in_unit = (at + done) % unit_;
      const uint64_t n = std::min<uint64_t>(bytes.size() - done, unit_ - in_unit);
      if (layout_.units.size() <= unit) layout_.units.resize(unit + 1, -1);
      if (layout_.units[unit] < 0) {
        layout_.units[unit] = NewUnit();
        mapped = true;
      }
      const int id = layout_.units[unit];
      const size_t version = Change(id, in_unit, std::string_view(bytes).substr(done, n));
      // ext4 with data=ordered sets the size on disk as the written pages
      // reach it.
      if (ordered_ && unit >= old_size / unit_) needs.push_back({id, version});
      done += n;
    }
    if (at + bytes.size() > layout_.size) layout_.size = at + bytes.size();
    if (mapped || layout_.size != old_size) ChangeLayout(ordered_ ? std::move(needs) : Needs());
  }

  void SetSize(uint64_t size) {
    const uint64_t old_size = layout_.size;
    Needs needs;
    if (size < old_size) {
      // The rest of the block that holds the new end is zeroed, as data.
      const uint64_t zero_end = std::min(old_size, (size + kBlock - 1) / kBlock * kBlock);
      for (uint64_t at = size; at < zero_end;) {
        const uint64_t unit = at / unit_, in_unit = at % unit_;
        const uint64_t n = std::min(zero_end - at, unit_ - in_unit);
        if (unit < layout_.units.size() && layout_.units[unit] >= 0) {
          const int id = layout_.units[unit];
          const size_t version = Change(id, in_unit, std::string(n, '\0'));
          if (ordered_) needs.push_back({id, version});
        }
        at += n;
      }
    }
    const uint64_t count = (size + unit_ - 1) / unit_;
    if (layout_.units.size() > count) layout_.units.resize(count);
    while (layout_.units.size() < count) layout_.units.push_back(NewUnit());
    layout_.size = size;
    ChangeLayout(std::move(needs));
  }

  void DropFront(uint64_t n) {
    const auto dropped =
        static_cast<std::ptrdiff_t>(std::min<uint64_t>(n / unit_, layout_.units.size()));
    if (drop_ == Drop::kThenResize) {
      // The range freed, then the data moved, then the size set.
      std::fill(layout_.units.begin(), layout_.units.begin() + dropped, -1);
      ChangeLayout(Needs());
      layout_.units.erase(layout_.units.begin(), layout_.units.begin() + dropped);
      ChangeLayout(Needs());
      layout_.size -= n;
      ChangeLayout(Needs());
      return;
    }
    layout_.units.erase(layout_.units.begin(), layout_.units.begin() + dropped);
    layout_.size -= n;
    ChangeLayout(Needs());
  }

  // Visits what the file reads as where the first k record changes since
  // the flush are on disk.
  void VisitLayout(size_t k) {
    const Layout& layout = layouts_[k];
    std::map<int, size_t> least;  // the first content each unit may have
    for (size_t j = 1; j <= k; ++j) {
      for (const auto& [id, version] : needs_[j]) least[id] = std::max(least[id], version);
    }
    // The contents each unit of the file may have, up to the first unit
    // past a mark that ends the data in every one of them.
    const size_t count = static_cast<size_t>((layout.size + unit_ - 1) / unit_);
    std::vector<std::vector<const std::string*>> choices(count);
    const std::string zeros(unit_, '\0');
    bool past_mark = false;
    for (size_t u = 0; u < count; ++u) {
      const int id = u < layout.units.size() ? layout.units[u] : -1;
      auto found = id < 0 ? versions_.end() : versions_.find(id);
      if (id < 0) {
        choices[u] = {&zeros};
      } else if (found == versions_.end()) {
        choices[u] = {&stored_[id]};
      } else {
        for (size_t v = least[id]; v < found->second.size(); ++v) {
          choices[u].push_back(&found->second[v]);
        }
      }
      if (past_mark) choices[u].resize(1);
      const uint64_t readable = std::min<uint64_t>(unit_, layout.size - u * unit_);
      past_mark = past_mark ||
                  std::all_of(choices[u].begin(), choices[u].end(), [&](const std::string* bytes) {
                    return bytes->find(mountlist::kEndOfDataMark) < readable;
                  });
    }
    std::vector<size_t> varying;
    uint64_t combinations = 1;
    for (size_t u = 0; u < count; ++u) {
      if (choices[u].size() < 2) continue;
      varying.push_back(u);
      combinations = std::min(combinations * choices[u].size(), kEveryChoiceLimit + 1);
    }
    std::vector<size_t> chosen(count, 0);
    if (combinations <= kEveryChoiceLimit) {
      for (;;) {
        VisitContent(layout, choices, chosen);
        size_t i = 0;
        while (i < varying.size() && ++chosen[varying[i]] == choices[varying[i]].size()) {
          chosen[varying[i++]] = 0;
        }
        if (i == varying.size()) return;
      }
    }
    // Too many to take one by one: runs of new units, and each alone.
    const size_t n = varying.size();
    auto visit_where = [&](const std::function<bool(size_t)>& is_new) {
      for (size_t i = 0; i < n; ++i)
        chosen[varying[i]] = is_new(i) ? choices[varying[i]].size() - 1 : 0;
      VisitContent(layout, choices, chosen);
    };
    for (size_t j = 0; j <= n; ++j) {
      visit_where([j](size_t i) { return i < j; });
      visit_where([j](size_t i) { return i >= j; });
    }
    for (size_t j = 0; j < n; ++j) {
      visit_where([j](size_t i) { return i == j; });
      visit_where([j](size_t i) { return i != j; });
    }
  }

  void VisitContent(const Layout& layout,
                    const std::vector<std::vector<const std::string*>>& choices,
                    const std::vector<size_t>& chosen) {
    std::string bytes;
    bytes.reserve(choices.size() * unit_);
    for (size_t u = 0; u < choices.size(); ++u) bytes += *choices[u][chosen[u]];
    bytes.resize(layout.size);
    if (seen_.insert(std::hash<std::string>()(bytes)).second) visit_(bytes);
  }

  const size_t unit_;
  const bool ordered_;
  const Drop drop_;
  const std::function<void(const std::string&)>& visit_;
  std::unordered_set<size_t> seen_;
  Layout layout_;                    // as the file is now
  std::vector<std::string> stored_;  // the content of each stored unit now
  // Since the last flush: the layouts after each record change (the first
  // as flushed), what each change needs on disk, and the contents of each
  // changed unit (the first as flushed).
  std::vector<Layout> layouts_;
  std::vector<Needs> needs_;
  std::map<int, std::vector<std::string>> versions_;
};

}  // namespace

void PowerCutStates(const std::string& initial, const std::vector<FileChange>& changes,
                    Persistence persistence, Drop drop,
                    const std::function<void(const std::string&)>& visit) {
  PowerCutDisk disk(initial, persistence, drop, visit);
  for (const FileChange& change : changes) disk.Apply(change);
  disk.Flush();
}

std::string CutFolder::AfterPowerCut(bool rename_reached_disk) const {
  if (renamed && (rename_synced || rename_reached_disk)) return temporary.synced;
  return file.synced;
}

bool CuttingRenamingSteps::Step() { return budget_.Take(); }

void CuttingRenamingSteps::WriteTemporary(const char* data, size_t n) {
  if (!Step()) return;
  folder_.temporary.now.append(data, n);
}

void CuttingRenamingSteps::SyncTemporary() {
  if (!Step()) return;
  folder_.temporary.synced = folder_.temporary.now;
}

bool CuttingRenamingSteps::RenameOverFile() {
  if (!Step()) return true;
  if (rename_refused_) return false;
  folder_.renamed = true;
  folder_.temporary_exists = false;
  return true;
}

void CuttingRenamingSteps::SyncFolder() {
  if (!Step()) return;
  folder_.rename_synced = true;
}

void CuttingRenamingSteps::RemoveTemporary() {
  // Takes no step, so removal is not counted.
  if (budget_.cut()) return;  // never raises
  folder_.temporary_exists = false;
}

std::unique_ptr<platform::WritableFile> CuttingRenamingSteps::OpenInPlace() {
  return std::make_unique<platform::InPlaceFile>(
      std::make_unique<CuttingInPlaceSteps>(folder_.file, budget_, page_size_, Drop::kCannot),
      folder_.file.now, page_size_, mountlist::kMountFileEnding);
}

}  // namespace mountlist_test

// SPDX-License-Identifier: MIT
// A mount list held in memory, for the tests, the fuzzer and the benchmarks,
// and a count label that keeps its text.
#ifndef KELINI_TESTS_TESTUTIL_VECTOR_MOUNT_LIST_H_
#define KELINI_TESTS_TESTUTIL_VECTOR_MOUNT_LIST_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mountlist/mount_list.h"
#include "platform/scan_directory.h"

namespace mountlist {

class VectorMountList : public MountList {
 public:
  struct Entry {
    std::string text;
    bool checked = false;
    bool operator==(const Entry&) const = default;
  };

  int Count() const override;
  std::string_view Text(int i) const override;
  int Append(std::string_view text) override;
  bool Checked(int i) const override;
  void SetChecked(int i, bool checked) override;

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

class StringSink : public TextSink {
 public:
  void SetText(const std::string& text) override { text_ = text; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The package files of a folder, scanned as the main window scans them at every
// ask (the main window's file list reads its folder at the first).
class FolderPackageNames : public PackageNames {
 public:
  explicit FolderPackageNames(std::string dir) : dir_(std::move(dir)) {}
  std::shared_ptr<const platform::NameList> Names() override {
    return std::make_shared<const platform::NameList>(
        platform::ScanDirectory(platform::FileSystem::Default(), dir_, kPackageMask));
  }

 private:
  std::string dir_;
};

// Package names given in advance, in the order given.
class FixedPackageNames : public PackageNames {
 public:
  FixedPackageNames() = default;
  explicit FixedPackageNames(platform::NameList names)
      : names_(std::make_shared<const platform::NameList>(std::move(names))) {}
  std::shared_ptr<const platform::NameList> Names() override { return names_; }

 private:
  std::shared_ptr<const platform::NameList> names_ = std::make_shared<const platform::NameList>();
};

}  // namespace mountlist

#endif  // KELINI_TESTS_TESTUTIL_VECTOR_MOUNT_LIST_H_

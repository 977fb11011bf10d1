// SPDX-License-Identifier: MIT
// The mount list on large folders: reading a long mount file, merging the
// directory scan into a long mount list, scanning a folder of many package
// files and sorting its names.

#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "mountlist/mount_file.h"
#include "mountlist/mount_list.h"
#include "platform/collation.h"
#include "platform/scan_directory.h"
#include "tests/testutil/temp_folder.h"
#include "tests/testutil/vector_mount_list.h"

namespace {

std::string PackageName(int i, bool upper) {
  char name[32];
  std::snprintf(name, sizeof name, upper ? "PKG_%06d.KEL" : "pkg_%06d.kel", i);
  return name;
}

// A mount file of n names, read as a start reads it: the count line, then
// every line up to the end.
void BM_ReadMountFile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const mountlist_test::TempFolder folder;
  std::string bytes = std::to_string(n) + "\r\n";
  for (int i = 0; i < n; ++i) bytes += PackageName(i, i % 2) + "\r\n";
  mountlist_test::WriteBytes(mountlist::kMountFileName, bytes);
  for (auto _ : state) {
    mountlist::MountFileReader reader;
    reader.Open();
    size_t lines = reader.ReadLine().size();
    while (!reader.AtEnd()) lines += reader.ReadLine().size();
    reader.Close();
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadMountFile)->Arg(50000)->Unit(benchmark::kMillisecond);

// A mount list of n entries and a scan of n names, half of which name an
// entry in other letter case.
void BM_MergeDirectoryNames(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  mountlist::VectorMountList entries;
  for (int i = 0; i < n; ++i) entries.SetChecked(entries.Append(PackageName(2 * i, false)), true);
  platform::NameList names;
  for (int i = 0; i < n; ++i) names.push_back(PackageName(i, true));
  mountlist::FixedPackageNames scan(names);
  for (auto _ : state) {
    state.PauseTiming();
    mountlist::VectorMountList list = entries;
    state.ResumeTiming();
    mountlist::MergeDirectoryNames(list, scan);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MergeDirectoryNames)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A folder of n package files, scanned and sorted in the user's locale.
void BM_ScanDirectory(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::setlocale(LC_ALL, "");
  const mountlist_test::TempFolder folder;
  for (int i = 0; i < n; ++i) std::ofstream(PackageName((i * 7919) % n, i % 2));
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::ScanDirectory(platform::FileSystem::Default(),
                                                     folder.path(), mountlist::kPackageMask)
                                 .size());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ScanDirectory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// n names like a folder's, in the order a folder lists them (scattered),
// sorted in the user's locale.
void BM_SortNamesForList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::setlocale(LC_ALL, "");
  platform::NameList scattered;
  for (int i = 0; i < n; ++i) scattered.push_back(PackageName((i * 7919) % n, i % 2));
  for (auto _ : state) {
    state.PauseTiming();
    platform::NameList names = scattered;
    state.ResumeTiming();
    platform::SortNamesForList(names);
    benchmark::DoNotOptimize(names.size());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortNamesForList)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

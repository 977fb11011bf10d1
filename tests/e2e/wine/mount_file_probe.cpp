// SPDX-License-Identifier: MIT
// The program's build and save on the folder Wine started it in, without a
// window: prints the current directory, then builds the mount list as the
// main window's first activation does and, with "save", ticks every entry
// and saves, as OK does. Prints the entries, or the error box's text.
//   mount_file_probe.exe [save]
#include <cstdio>
#include <exception>
#include <string>

#include "mountlist/mount_list.h"
#include "platform/file_system.h"
#include "tests/testutil/vector_mount_list.h"

int main(int argc, char** argv) {
  platform::FileSystem& fs = platform::FileSystem::Default();
  const std::string folder = fs.CurrentDirectory();
  std::printf("folder %s\n", folder.c_str());
  mountlist::VectorMountList list;
  mountlist::StringSink label;
  int loaded = 0;
  mountlist::FolderPackageNames scan(folder);
  mountlist::MountFileRead read;
  try {
    mountlist::BuildMountList(list, label, loaded, scan, read, fs);
    for (int i = 0; i < list.Count(); ++i)
      std::printf("entry %s\n", std::string(list.Text(i)).c_str());
  } catch (const std::exception& error) {
    std::printf("box %s\n", error.what());
  }
  if (argc == 2 && std::string(argv[1]) == "save") {
    for (int i = 0; i < list.Count(); ++i) list.SetChecked(i, true);
    try {
      mountlist::SaveMountList(list, read, fs);
      std::printf("saved\n");
    } catch (const std::exception& error) {
      std::printf("box %s\n", error.what());
    }
  }
  std::fflush(stdout);
  return 0;
}

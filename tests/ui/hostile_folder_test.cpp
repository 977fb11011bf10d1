// SPDX-License-Identifier: MIT
// Game folders come out of downloaded archives: what Linux lets a folder hold
// (FIFOs, links to devices, names with CR or 0x1A) must end in an error box or
// be left out, never hang the window or break the mount file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/ui/ui_run.h"

namespace ui_test {
namespace {

using Entries = std::vector<Entry>;

// A mount file that cannot be read through without blocking or without end:
// the build shows "File access denied" in one box, and the window stays.
TEST(HostileFolderTest, FifoOrDeviceAsTheMountFileEndsInAnErrorBox) {
  ::alarm(60);  // a hang ends the test binary rather than the whole run
  struct Case {
    const char* what;
    bool fifo;
    const char* link_to;
  };
  for (const Case& c : {Case{"a FIFO another program holds open and never writes", true, nullptr},
                        Case{"a link to /dev/zero", false, "/dev/zero"},
                        Case{"a link to /dev/urandom", false, "/dev/urandom"},
                        // A regular file by its type, of size 0, that yields
                        // bytes without end.
                        Case{"a link to /proc/self/pagemap", false, "/proc/self/pagemap"}}) {
    SCOPED_TRACE(c.what);
    UiRun run;
    run.WriteFile("a.kel");
    int silent_writer = -1;
    if (c.fifo) {
      ASSERT_EQ(::mkfifo("kel.ini", 0644), 0);
      silent_writer = ::open("kel.ini", O_RDWR | O_NONBLOCK);
      ASSERT_GE(silent_writer, 0);
    } else {
      ASSERT_EQ(::symlink(c.link_to, "kel.ini"), 0);
    }
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.ErrorBoxes(),
              (std::vector<ErrorBoxSeen>{{"Kel Ini Manager", "File access denied."}}));
    EXPECT_EQ(run.Entries(), Entries{});
    EXPECT_TRUE(run.Shown(Window::kMain));
    if (silent_writer >= 0) ::close(silent_writer);
  }
  ::alarm(0);
}

// Started from a file manager left open on a folder removed since: the
// program shows its box, a save cannot create the mount file there, and a
// close request ends the run.
TEST(HostileFolderTest, StartInARemovedFolderShowsTheBoxAndEnds) {
  UiRun run([](UiRun& r) { ASSERT_EQ(::rmdir(r.Folder().c_str()), 0); });
  run.ClickOk();
  run.CloseRequest();
  EXPECT_TRUE(run.Run());
  EXPECT_EQ(run.ErrorBoxes(),
            (std::vector<ErrorBoxSeen>(2, {"Kel Ini Manager", "File not found."})));
  EXPECT_EQ(run.Entries(), Entries{});
}

// A package file whose name holds CR or 0x1A cannot be one line of the mount
// file: it is not offered, so a save cannot split it or end the data early.
TEST(HostileFolderTest, NamesThatCannotBeOneLineAreNotOffered) {
  UiRun run;
  run.WriteFile("kel.ini", "0\r\n");
  for (const char* name : {"car\rriage.kel", "eof\x1Amark.kel", "later.kel"}) run.WriteFile(name);
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.Entries(), (Entries{{"later.kel", false}}));
  EXPECT_EQ(run.CountLabel(), "1");
}

}  // namespace
}  // namespace ui_test

// SPDX-License-Identifier: MIT
// The main window in whole runs: the build at the first activation, ticks by
// mouse and Space, the save's bytes, the close request, the error boxes and
// the window's pixels.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/testutil/temp_folder.h"
#include "tests/ui/ui_run.h"
#include "toolkit/check_list_box.h"
#include "toolkit/system_colors.h"
#include "ui/Kel.h"
#include "ui/kel2.h"

namespace ui_test {
namespace {

using toolkit::Key;
using toolkit::MouseButton;
using Entries = std::vector<Entry>;

// Nothing a test queues on its UiRun reaches the window before Run: files go into the folder at
// once, while gestures and Then steps wait in a script that Run plays in order. Run returns true
// if the program ended before the script did and false if the script ran out first, so the tests
// check that result beside the entries, the count label, the error boxes and the mount file. Table
// rows get a fresh UiRun each, so no row sees another's files or ticks. What changes during a run
// is copied out by a Then step, and the forms stay readable after Run until the UiRun is
// destroyed.
struct BuildCase {
  const char* what;
  std::optional<std::string> mount_file;  // none: no mount file
  std::vector<std::string> package_files;
  std::vector<std::string> not_packages;  // hidden files and folders named *.kel
  Entries entries;
  std::string count_label;
};

// The mount file's names come first, in its order and checked, whether or not such a file exists;
// then come the folder's packages not yet named, unchecked. In the first row a.kel has no file but
// stays, b.kel is in both places and appears once, and c.kel comes only from the folder, which
// makes three entries and the label "3".
TEST(MainWindowBuildTest, FirstActivationShowsTheMountFileThenTheFolder) {
  // clang-format off
  const std::vector<BuildCase> cases = {
      {"named files checked, the rest after them",
       "2\r\na.kel\r\nb.kel\r\n", {"b.kel", "c.kel"}, {},
       {{"a.kel", true}, {"b.kel", true}, {"c.kel", false}}, "3"},
      {"letter case of a to z ignored, the mount file's spelling kept",
       "1\r\nFoo.kel\r\n", {"FOO.KEL"}, {}, {{"Foo.kel", true}}, "1"},
      {"a trailing blank is part of the name",
       "1\r\na.kel \r\n", {"a.kel"}, {}, {{"a.kel ", true}, {"a.kel", false}}, "2"},
      {"a name twice stays twice",
       "2\r\nx.kel\r\nx.kel\r\n", {"x.kel"}, {}, {{"x.kel", true}, {"x.kel", true}}, "2"},
      {"blanks are a name, an empty line is none",
       "2\r\n   \r\n\r\nb.kel\r\n", {}, {}, {{"   ", true}, {"b.kel", true}}, "2"},
      {"empty mount file: the folder only, unchecked",
       "", {"p.kel", "q.kel"}, {}, {{"p.kel", false}, {"q.kel", false}}, "2"},
      {"a count line that is no number is replaced by the count",
       "abc\r\na.kel\r\n", {}, {}, {{"a.kel", true}}, "1"},
      {"a count line that disagrees is replaced by the count",
       "5\r\na.kel\r\nb.kel\r\n", {}, {}, {{"a.kel", true}, {"b.kel", true}}, "2"},
      {"letters outside a to z are not folded",
       "1\r\n\xE4.kel\r\n", {"\xC4.kel"}, {}, {{"\xE4.kel", true}, {"\xC4.kel", false}}, "2"},
      {"lines that are no package names are entries too",
       "2\r\nnotes.txt\r\nsub\\x.kel\r\n", {}, {},
       {{"notes.txt", true}, {"sub\\x.kel", true}}, "2"},
      {"hidden files and folders are no packages unless named",
       "1\r\n.named.kel\r\n", {"v.kel"}, {".hidden.kel", ".named.kel", "dir.kel/"},
       {{".named.kel", true}, {"v.kel", false}}, "2"},
      {"the folder in order regardless of letter case",
       "0\r\n", {"b.kel", "A.kel", "c.kel", "notes.txt"}, {},
       {{"A.kel", false}, {"b.kel", false}, {"c.kel", false}}, "3"},
      {"of two names differing in case only the first is added",
       "0\r\n", {"a.kel", "A.kel"}, {}, {{"A.kel", false}}, "1"},
      {"no mount file: nothing, and the folder is not scanned",
       std::nullopt, {"a.kel"}, {}, {}, ""},
  };
  // clang-format on
  std::vector<std::string> skipped;
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.what);
    UiRun run;
    // An empty string still writes a mount file of no bytes, after which the folder is listed.
    // Only nullopt leaves the file out, and then the list and the label stay empty.
    if (c.mount_file) run.WriteFile("kel.ini", *c.mount_file);
    for (const std::string& name : c.package_files) run.WriteFile(name);
    // A file system that ignores letter case cannot hold both spellings.
    if (!mountlist_test::FolderHoldsEach(c.package_files)) {
      // The row is noted rather than failed, and the loop goes on, so the other rows are still
      // checked before the test reports itself as skipped.
      skipped.push_back(c.what);
      continue;
    }
    for (const std::string& name : c.not_packages) {
      if (name.back() == '/') {
        // A trailing slash marks a folder and is cut off before the folder is made: "dir.kel/"
        // becomes "dir.kel".
        run.MakeFolder(name.substr(0, name.size() - 1));
      } else {
        run.WriteFile(name);
      }
    }
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.Entries(), c.entries);
    EXPECT_EQ(run.CountLabel(), c.count_label);
    // With nullopt this also shows that a missing mount file is not created by the build.
    EXPECT_EQ(run.MountFile(), c.mount_file) << "the build writes nothing";
    EXPECT_TRUE(run.Shown(Window::kMain));
  }
  if (!skipped.empty()) {
    GTEST_SKIP() << "rows whose files this file system cannot hold side by side: "
                 << testing::PrintToString(skipped);
  }
}

// A folder with the mount file of `names`, all of them present as files.
void MountFileOf(UiRun& run, const std::vector<std::string>& names) {
  // The count line always agrees with the names, and since each name also exists as a file, the
  // folder adds no further rows. The list then holds exactly `names`, all checked.
  std::string bytes = std::to_string(names.size()) + "\r\n";
  for (const std::string& name : names) {
    bytes += name + "\r\n";
    run.WriteFile(name);
  }
  run.WriteFile("kel.ini", bytes);
}

// The list starts as a.kel and b.kel checked and c.kel unchecked. Unticking row 1 and ticking row
// 2 leaves a.kel and c.kel, so the save writes a count of 2 and those two names in list order.
// Opening and closing the About window in between must not disturb the ticks.
TEST(MainWindowRunTest, TicksThenTheLitOkButtonSaveAndEnd) {
  UiRun run;
  run.WriteFile("kel.ini", "2\r\na.kel\r\nb.kel\r\n");
  run.WriteFile("b.kel");
  run.WriteFile("c.kel");
  run.ClickRow(1, 5);         // b.kel's check box: unticked
  run.ClickRow(2, 40);        // c.kel's text: selected
  run.PressKey(Key::kSpace);  // and ticked
  run.OpenAbout();
  run.CloseAbout();
  run.ClickOk();
  EXPECT_TRUE(run.Run()) << "the save ends the program";
  EXPECT_EQ(run.MountFile(), "2\r\na.kel\r\nc.kel\r\n");
  EXPECT_TRUE(run.ErrorBoxes().empty());
  // One taskbar entry, the program's, on the main window.
  const auto& main = run.Backend().Window(ui::Form1->Handle());
  EXPECT_TRUE(main.taskbar_entry);
  EXPECT_EQ(main.title, "Kel Ini Manager");
  EXPECT_FALSE(run.Backend().Window(ui::Form2->Handle()).taskbar_entry);
}

struct TickCase {
  const char* what;
  // Only queues input. It is called before Run, when the list has no rows yet, so it must not read
  // the window directly.
  std::function<void(UiRun&)> gesture;
  bool checked;  // entry 0, unchecked before
};

// The count line "0" names no entry, so a.kel and b.kel both come from the folder, unchecked, as
// rows 0 and 1. The clicks at 14 and 15 pixels pin the last column that ticks and the first that
// only selects. A click on row 2 falls below both entries.
TEST(MainWindowRunTest, TicksByMouseAndSpace) {
  const std::vector<TickCase> cases = {
      {"left click 14 pixels from the row's left", [](UiRun& r) { r.ClickRow(0, 14); }, true},
      {"left click 15 pixels from the row's left only selects", [](UiRun& r) { r.ClickRow(0, 15); },
       false},
      {"right click in the check column", [](UiRun& r) { r.ClickRow(0, 5, MouseButton::kRight); },
       true},
      {"middle click in the check column", [](UiRun& r) { r.ClickRow(0, 5, MouseButton::kMiddle); },
       true},
      {"double-click on the check box",
       [](UiRun& r) { r.DoubleClick(Window::kMain, UiRun::RowPoint(0, 5)); }, false},
      {"double-click on the text",
       [](UiRun& r) { r.DoubleClick(Window::kMain, UiRun::RowPoint(0, 60)); }, false},
      {"click below the last entry", [](UiRun& r) { r.ClickRow(2, 5); }, false},
      {"Space with nothing selected", [](UiRun& r) { r.PressKey(Key::kSpace); }, false},
      {"Space on the selected entry",
       [](UiRun& r) {
         // The click at 60 pixels is on the text, so it selects the row without ticking it. The
         // change of the tick then comes from Space alone.
         r.ClickRow(0, 60);
         r.PressKey(Key::kSpace);
       },
       true},
      {"Space twice",
       [](UiRun& r) {
         r.ClickRow(0, 60);
         r.PressKey(Key::kSpace);
         r.PressKey(Key::kSpace);
       },
       false},
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(c.what);
    UiRun run;
    run.WriteFile("kel.ini", "0\r\n");
    run.WriteFile("a.kel");
    run.WriteFile("b.kel");
    c.gesture(run);
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.Entries(), (Entries{{"a.kel", c.checked}, {"b.kel", false}}));
    EXPECT_EQ(run.MountFile(), "0\r\n") << "a tick writes nothing";
  }
}

// The frame is copied in a step on each side of the click, because the backend's frame shows only
// the latest state. No other input comes between, so a difference inside the box can only come
// from the tick.
TEST(MainWindowRunTest, TickShowsInTheFrameAtOnce) {
  UiRun run;
  run.WriteFile("kel.ini", "0\r\n");
  run.WriteFile("a.kel");
  toolkit::Bitmap before, after;
  run.Then([&] { before = run.Frame(Window::kMain); });
  run.ClickRow(0, 5);
  run.Then([&] { after = run.Frame(Window::kMain); });
  run.Run();
  // The check box's interior, inside its 2-pixel frame.
  // The first row's 13 x 13 check box is 1 pixel from the row's left.
  const toolkit::Rect box{kRowLeft + 1 + 2, kRowTop + 2, 9, 9};
  EXPECT_NE(Region(before, box), Region(after, box));
  const std::vector<toolkit::Color> white(81, toolkit::kColorWindow);
  EXPECT_EQ(Region(before, box), white);
}

// Names from the mount file start checked, so a click in the check column unticks them: toggling
// rows 0 and 1 of the first case leaves nothing to save but the count line "0". In the last case
// the count 7 becomes 2, the empty lines are dropped, and b.kel gains the line end it lacked.
TEST(MainWindowRunTest, SaveWritesOnlyTheCheckedEntries) {
  struct Case {
    const char* what;
    std::string mount_file;
    std::vector<int> rows_to_toggle;
    std::string saved;
  };
  const std::vector<Case> cases = {
      {"nothing checked", "2\r\na.kel\r\nb.kel\r\n", {0, 1}, "0\r\n"},
      {"an empty list", "", {}, "0\r\n"},
      {"a name twice, a trailing blank kept",
       "3\r\nx.kel\r\nx.kel\r\ny.kel \r\n",
       {},
       "3\r\nx.kel\r\nx.kel\r\ny.kel \r\n"},
      {"a wrong count line is put right",
       "7\r\na.kel\r\n\r\n\r\nb.kel",
       {},
       "2\r\na.kel\r\nb.kel\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiRun run;
    run.WriteFile("kel.ini", c.mount_file);
    for (int row : c.rows_to_toggle) run.ClickRow(row, 5);
    run.ClickOk();
    EXPECT_TRUE(run.Run());
    EXPECT_EQ(run.MountFile(), c.saved);
  }
}

TEST(MainWindowRunTest, NamesTheListCannotShowWholeAreSavedWhole) {
  // 5000 letters and the 4 of ".kel" make a name of 5004 bytes.
  const std::string long_name = std::string(5000, 'n') + ".kel";
  // The length is given because a string built from the literal alone would end at the NUL and
  // hold just "a". The 7 bytes are a, NUL, b and ".kel".
  const std::string with_nul("a\0b.kel", 7);
  const std::string mount_file = "2\r\n" + long_name + "\r\n" + with_nul + "\r\n";
  UiRun run;
  run.WriteFile("kel.ini", mount_file);
  run.ClickOk();
  EXPECT_TRUE(run.Run());
  EXPECT_EQ(run.MountFile(), mount_file);
}

// The list holds the folder's names as the file list read them: the file
// list reading its folder again under a new mask, with the folder changed,
// leaves the list's rows, their pixels and the save's bytes as they were.
TEST(MainWindowRunTest, TheListKeepsTheNamesReadWhenTheFileListReadsAgain) {
  UiRun run;
  run.WriteFile("kel.ini", "1\r\nb.kel\r\n");
  run.WriteFile("a.kel");
  run.WriteFile("b.kel");
  run.WriteFile("c.kel");
  // Returns a copy of the whole frame, since Frame hands out a reference to the backend's own
  // bitmap, which later steps repaint.
  auto pixels = [&run] {
    const toolkit::Bitmap& frame = run.Frame(Window::kMain);
    return std::vector<toolkit::Color>(
        frame.Pixels(), frame.Pixels() + size_t(frame.Width()) * size_t(frame.Height()));
  };
  std::vector<toolkit::Color> before, after;
  Entries entries;
  run.Then([&] { before = pixels(); });
  run.Then([&] {
    std::filesystem::remove(run.Folder() + "/a.kel");
    std::filesystem::remove(run.Folder() + "/c.kel");
    run.WriteFile("new.pak");
    // The new mask makes the file list read the folder again, and the count of 1 proves that it
    // did: new.pak is the only match. Without that check the test could pass with the old names
    // still in the file list.
    ui::Form1->FileListBox1->SetMask("*.pak");
    EXPECT_EQ(ui::Form1->FileListBox1->Items.Count(), 1);
    // Asks for the rows to be drawn again, so that the comparison is not made with pixels left
    // from before the change. The frame is read in the next step, not in this one, to leave room
    // for that drawing.
    ui::Form1->ListBox1->Invalidate();
  });
  run.Then([&] {
    entries = run.Entries();
    after = pixels();
  });
  // Row 1 is a.kel, whose file is gone by now. Ticking and saving it shows that the saved bytes
  // come from the names the list kept. The entries were copied before this click, so they still
  // show a.kel unchecked.
  run.ClickRow(1, 5);
  run.ClickOk();
  EXPECT_TRUE(run.Run());
  EXPECT_EQ(entries, (Entries{{"b.kel", true}, {"a.kel", false}, {"c.kel", false}}));
  EXPECT_FALSE(before.empty());
  // Compared with == inside EXPECT_TRUE, so a mismatch does not print two whole frames of pixels.
  EXPECT_TRUE(after == before);
  EXPECT_EQ(run.MountFile(), "2\r\nb.kel\r\na.kel\r\n");
}

TEST(MainWindowRunTest, StartedMinimisedReadsTheMountFileWhenFirstRestored) {
  UiRun run;
  run.WriteFile("kel.ini", "1\r\na.kel\r\n");
  // Must come before Run, which is where the main window is first shown.
  run.Backend().SetStartupShow(toolkit::StartupShow::kMinimizedNoActivate);
  Entries before;
  // Starts as true so that the check for false below fails if the step never ran.
  bool shown_before = true;
  run.Then([&] {
    before = run.Entries();
    shown_before = run.Shown(Window::kMain);
  });
  run.RestoreProgram();
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(before, Entries{});
  EXPECT_FALSE(shown_before);
  EXPECT_EQ(run.Entries(), (Entries{{"a.kel", true}}));
  EXPECT_TRUE(run.Shown(Window::kMain));
}

TEST(MainWindowRunTest, SaveRecreatesAMountFileRemovedAfterTheBuild) {
  UiRun run;
  run.WriteFile("kel.ini", "1\r\ngone.kel\r\n");
  // Runs after the build, since the first activation comes before any step. The name is therefore
  // already in the list when its file disappears, and the save has to write from the list.
  run.Then([] { ::unlink("kel.ini"); });
  run.ClickOk();
  EXPECT_TRUE(run.Run());
  EXPECT_EQ(run.MountFile(), "1\r\ngone.kel\r\n");
}

TEST(MainWindowRunTest, CloseRequestEndsTheRunWithTheMountFileUntouched) {
  UiRun run;
  run.WriteFile("kel.ini", "1\r\na.kel\r\n");
  run.WriteFile("b.kel");
  // Ticks b.kel, so a save would change the file to two names. The unchanged bytes then prove that
  // the close request did not save.
  run.ClickRow(1, 5);
  run.LightOk();
  run.CloseRequest();
  run.ClickOk();  // never reached
  EXPECT_TRUE(run.Run());
  EXPECT_EQ(run.MountFile(), "1\r\na.kel\r\n");
  EXPECT_TRUE(run.ErrorBoxes().empty());
}

TEST(MainWindowErrorTest, MissingMountFileShowsOneBoxAndLeavesTheListEmpty) {
  UiRun run;
  run.WriteFile("a.kel");
  // Whatever the user activates later, the build is not tried again, even
  // once a mount file is there.
  run.Then([&] { run.WriteFile("kel.ini", "1\r\nlate.kel\r\n"); });
  run.SwitchAwayAndBack();
  run.MinimizeProgram();
  run.RestoreProgram();
  run.OpenAbout();
  run.CloseAbout();
  run.OpenAbout();
  run.CloseAbout();
  run.Then([&] { ::unlink("kel.ini"); });
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.ErrorBoxes(), (std::vector<ErrorBoxSeen>{{"Kel Ini Manager", "File not found."}}));
  EXPECT_EQ(run.Entries(), Entries{});
  EXPECT_EQ(run.CountLabel(), "");
  EXPECT_EQ(ui::Form1->Loaded(), 0);
  EXPECT_EQ(run.MountFile(), std::nullopt) << "reading creates nothing";
  EXPECT_TRUE(run.Shown(Window::kMain));
}

// After the failed build the list is empty even though a.kel is in the folder, so the save creates
// a mount file with a count line and no names. The single box is the one from the start; the save
// adds none.
TEST(MainWindowErrorTest, SaveAfterAMissingMountFileWritesACountOfZero) {
  UiRun run;
  run.WriteFile("a.kel");
  run.ClickOk();
  EXPECT_TRUE(run.Run());
  EXPECT_EQ(run.ErrorBoxes().size(), 1u);
  EXPECT_EQ(run.MountFile(), "0\r\n");
}

// A mount file that is there but could not be read at start holds entries
// the player never saw: OK writes nothing and shows the read's box again,
// also once the cause has gone, until the player starts the program again.
TEST(MainWindowErrorTest, AMountFileThatCouldNotBeReadIsNeverWrittenOver) {
  const std::string old_bytes = "2\r\na.kel\r\nb.kel\r\n";
  struct Case {
    const char* what;
    // Called before the application exists, so it may only prepare files. The holder is passed in
    // so that it can stay open beyond this call.
    std::function<void(UiRun&, std::optional<mountlist_test::HeldFile>&)> prepare;
    std::string box;
  };
  const Case cases[] = {
      {"held by another program without sharing, released before OK",
       [&](UiRun& run, std::optional<mountlist_test::HeldFile>& holder) {
         run.WriteFile("kel.ini", old_bytes);
         holder.emplace("kel.ini");
       },
       "I/O error 32."},
      {"larger than 16 MiB",
       [&](UiRun& run, std::optional<mountlist_test::HeldFile>&) {
         run.WriteFile("kel.ini", old_bytes);
         // Makes the file one byte larger than 16 * 1024 * 1024 = 16777216. Growing it keeps the
         // old bytes at the front, which is why the check below can still compare them.
         std::filesystem::resize_file("kel.ini", 16777217);
       },
       "I/O error 223."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the UiRun because the constructor's callback fills it and the queued step
    // releases it. For the file that is too large it stays empty, and resetting it does nothing.
    std::optional<mountlist_test::HeldFile> holder;
    UiRun run([&](UiRun& r) { c.prepare(r, holder); });
    run.WriteFile("c.kel");
    run.Then([&] { holder.reset(); });
    run.ClickOk();
    run.ClickOk();
    EXPECT_FALSE(run.Run()) << "the window stays";
    // One box comes from the failed read at the start and one from each of the two OK clicks. The
    // file has been released before the first click, so the refusal does not depend on the cause
    // still being there.
    EXPECT_EQ(run.ErrorBoxes(), (std::vector<ErrorBoxSeen>(3, {"Kel Ini Manager", c.box})));
    EXPECT_EQ(run.Entries(), Entries{});
    // Makes sure the file is released before it is read here, even if the run ended before the
    // queued step came.
    holder.reset();
    std::optional<std::string> bytes = mountlist_test::ReadBytes("kel.ini");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->substr(0, old_bytes.size()), old_bytes);
    EXPECT_EQ(bytes->size(), c.box == "I/O error 223." ? 16777217u : old_bytes.size());
  }
}

TEST(MainWindowErrorTest, ReadOnlyMountFileRefusesTheSaveUntilWritable) {
  UiRun run;
  run.WriteFile("kel.ini", "1\r\na.kel\r\n", 0444);
  run.WriteFile("b.kel");
  run.ClickRow(1, 5);
  run.ClickOk();
  bool shown_after_refusal = false;
  // By the time this step runs, the refusal's box has been recorded and dismissed. The window, the
  // old bytes and the lit button are checked first, and only then is the file made writable for
  // the second click. That save still includes b.kel, so the refusal did not lose the tick.
  run.Then([&] {
    shown_after_refusal = run.Shown(Window::kMain);
    EXPECT_EQ(run.MountFile(), "1\r\na.kel\r\n");
    EXPECT_TRUE(run.Lit(Window::kMain));
    ::chmod("kel.ini", 0644);
  });
  run.ClickOk();
  EXPECT_TRUE(run.Run());
  EXPECT_TRUE(shown_after_refusal);
  EXPECT_EQ(run.ErrorBoxes(),
            (std::vector<ErrorBoxSeen>{{"Kel Ini Manager", "File access denied."}}));
  EXPECT_EQ(run.MountFile(), "2\r\na.kel\r\nb.kel\r\n");
}

// Where the design puts each control of both windows, and their client
// sizes, as it writes them down.
TEST(MainWindowPixelsTest, ControlsStandWhereTheDesignPutsThem) {
  UiRun run;
  run.WriteFile("kel.ini", "0\r\n");
  run.Run();
  struct Place {
    const char* what;
    // The pointers belong to forms that exist only while the UiRun does, so the table is filled
    // after the UiRun is made and used before it goes away.
    const toolkit::TControl* control;
    toolkit::Rect rect;
  };
  const Place places[] = {
      {"main background", ui::Form1->Image1, {0, 0, 393, 289}},
      {"check list", ui::Form1->ListBox1, {16, 48, 177, 201}},
      {"sun icon", ui::Form1->Image3, {360, 16, 17, 17}},
      {"OK highlight", ui::Form1->Image2, {296, 205, 73, 73}},
      {"About background", ui::Form2->Image1, {0, 0, 377, 233}},
      {"About highlight", ui::Form2->Image2, {319, 184, 50, 41}},
  };
  for (const Place& p : places) EXPECT_EQ(p.control->BoundsRect(), p.rect) << p.what;
  // The labels are compared by their top left corner only, which leaves their text and font out of
  // the test.
  EXPECT_EQ((toolkit::Point{ui::Form1->Label1->Left(), ui::Form1->Label1->Top()}),
            (toolkit::Point{16, 16}));
  EXPECT_EQ((toolkit::Point{ui::Form1->Label2->Left(), ui::Form1->Label2->Top()}),
            (toolkit::Point{144, 20}));
  EXPECT_EQ((toolkit::Size{ui::Form1->ClientWidth(), ui::Form1->ClientHeight()}),
            (toolkit::Size{394, 289}));
  EXPECT_EQ((toolkit::Size{ui::Form2->ClientWidth(), ui::Form2->ClientHeight()}),
            (toolkit::Size{377, 234}));
}

TEST(MainWindowPixelsTest, RightmostColumnShowsTheWindowColour) {
  UiRun run;
  run.WriteFile("kel.ini", "0\r\n");
  run.Run();
  const toolkit::Bitmap& frame = run.Frame(Window::kMain);
  const toolkit::Size client{394, 289};
  ASSERT_EQ(frame.Width(), client.width);
  ASSERT_EQ(frame.Height(), client.height);
  // The background picture is 393 pixels wide in a client area of 394, so column 393 is left
  // uncovered and shows the form's own colour from top to bottom.
  const std::vector<toolkit::Color> window_colour(client.height, ui::Form1->Color());
  EXPECT_EQ(Region(frame, {client.width - 1, 0, 1, client.height}), window_colour);
  EXPECT_EQ(ui::Form1->Color(), toolkit::kColorBtnFace);
}

TEST(MainWindowPixelsTest, LitButtonShowsTheBackgroundThroughItsWhiteCorners) {
  // The instruction line ends short of the button only in the real font.
  UiRun run(Fonts::kFreeType);
  run.WriteFile("kel.ini", "0\r\n");
  toolkit::Bitmap unlit, lit, unlit_again;
  run.Then([&] { unlit = run.Frame(Window::kMain); });
  run.LightOk();
  run.Then([&] { lit = run.Frame(Window::kMain); });
  run.Move(Window::kMain, kMainBackground);
  run.Run();
  unlit_again = run.Frame(Window::kMain);

  const toolkit::Bitmap& background = ui::Form1->Image1->Picture().Bitmap();
  const toolkit::Bitmap& highlight = ui::Form1->Image2->Picture().Bitmap();
  const toolkit::Rect button{296, 205, 73, 73};  // the highlight picture
  // The expected picture is composed from the unlit frame, so the test needs no stored image.
  // Unlit, the button area equals the plain background; lit, it equals that area with the
  // highlight laid over it, leaving out the highlight's see-through colour.
  EXPECT_EQ(Region(unlit, button), Region(Compose(unlit, background, {0, 0}, false), button));
  EXPECT_EQ(Region(lit, button),
            Region(Compose(unlit, highlight, {button.left, button.top}, true), button));
  EXPECT_NE(Region(lit, button), Region(unlit, button));
  // A white corner of the highlight shows the painted button beneath.
  EXPECT_EQ(highlight.At(0, 0), toolkit::Rgb(255, 255, 255));
  EXPECT_EQ(lit.At(button.left, button.top), background.At(button.left, button.top));
  EXPECT_EQ(Region(unlit_again, button), Region(unlit, button));
}

TEST(MainWindowPixelsTest, CountLabelGrowsToTheRightOf144) {
  // The columns of the heading's row that differ from the background picture.
  struct Ink {
    int left, right;
  };
  // Paints a list of `names` entries and returns the leftmost and rightmost changed column. The
  // search starts at the heading's right edge and stops at 360, where the sun icon begins, so only
  // the count label can be found. The result is plain numbers, because the forms are gone once the
  // lambda returns.
  auto count_label_ink = [](int names) {
    UiRun run(Fonts::kFreeType);
    std::string bytes = std::to_string(names) + "\r\n";
    for (int i = 0; i < names; ++i) bytes += "p" + std::to_string(i) + ".kel\r\n";
    run.WriteFile("kel.ini", bytes);
    run.Run();
    EXPECT_EQ(run.CountLabel(), std::to_string(names));
    EXPECT_EQ(ui::Form1->Label2->Left(), 144);
    const toolkit::Bitmap& frame = run.Frame(Window::kMain);
    const toolkit::Bitmap& background = ui::Form1->Image1->Picture().Bitmap();
    const int from = ui::Form1->Label1->Left() + ui::Form1->Label1->Width();
    // Start values that any changed pixel replaces. If none is found, left stays at 1000 and fails
    // the check that it is below 150.
    Ink ink{1000, -1};
    for (int y = 20; y < 40; ++y) {
      for (int x = from; x < 360; ++x) {
        if (frame.At(x, y) == background.At(x, y)) continue;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
      }
    }
    return ink;
  };
  const Ink one = count_label_ink(1);
  // The label reads "1000" here and "1" above. Both must start in the same few columns, and the
  // longer one must reach more than 20 pixels further, so it is the right end that moves.
  const Ink four = count_label_ink(1000);
  EXPECT_GE(one.left, 144);
  EXPECT_GE(four.left, 144);
  EXPECT_LT(one.left, 150);
  EXPECT_LT(four.left, 150);
  EXPECT_GT(four.right, one.right + 20);
}

TEST(MainWindowPixelsTest, SixteenEntriesBringTheScrollBar) {
  for (int names : {15, 16}) {
    SCOPED_TRACE(names);
    UiRun run;
    std::vector<std::string> packages;
    // Counting from 10 gives each name two digits, p10.kel up to p24.kel or p25.kel.
    for (int i = 0; i < names; ++i) packages.push_back("p" + std::to_string(10 + i) + ".kel");
    MountFileOf(run, packages);
    run.Run();
    EXPECT_EQ(ui::Form1->ListBox1->ScrollBarVisible(), names >= 16);
    const toolkit::Bitmap& frame = run.Frame(Window::kMain);
    // A column in the scroll bar's place, over the rows.
    const int bar_x = 16 + 177 - toolkit::TCheckListBox::kFrameWidth -
                      toolkit::TCheckListBox::kScrollBarWidth / 2;
    // Below the first row, which carries the focus rectangle.
    int silver = 0;
    for (int y = kRowTop + kRowHeight; y < kRowTop + 15 * kRowHeight; ++y) {
      silver += frame.At(bar_x, y) == toolkit::kColorSilver;
    }
    // With 15 entries, rows 2 to 15 are silver in this column, 14 rows in all. With 16 the scroll
    // bar covers the column and no silver is left.
    EXPECT_EQ(silver, names >= 16 ? 0 : 14 * kRowHeight);
    if (names == 15) {
      // The two pixel rows under the fifteenth show the list's background.
      const int below = kRowTop + 15 * kRowHeight;
      const std::vector<toolkit::Color> silver_rows(2 * 150, toolkit::kColorSilver);
      EXPECT_EQ(Region(frame, {kRowLeft + 20, below, 150, 2}), silver_rows);
      // Then the list's frame.
      for (toolkit::Color c : Region(frame, {kRowLeft + 20, below + 2, 150, 2})) {
        ASSERT_NE(c, toolkit::kColorSilver);
      }
    }
  }
}

TEST(MainWindowPixelsTest, LongEntryIsCutAtTheListsEdge) {
  UiRun run;
  // The entry is 204 characters long, far wider than the list, and must neither spill out nor
  // bring the scroll bar.
  run.WriteFile("kel.ini", "1\r\n" + std::string(200, 'W') + ".kel\r\n");
  run.Run();
  EXPECT_FALSE(ui::Form1->ListBox1->ScrollBarVisible());
  // Right of the list and below it, only the background picture.
  const toolkit::Bitmap& background = ui::Form1->Image1->Picture().Bitmap();
  const toolkit::Rect list{16, 48, 177, 201};
  // The list ends at column 16 + 177 = 193 and row 48 + 201 = 249. The strips checked are the 40
  // columns from 193 and the 4 rows from 249, which stay clear of the OK button at 296.
  for (const toolkit::Rect& beside : {toolkit::Rect{list.Right(), list.top, 40, list.height},
                                      toolkit::Rect{list.left, list.Bottom(), list.width, 4}}) {
    EXPECT_EQ(Region(run.Frame(Window::kMain), beside), Region(background, beside));
  }
}

}  // namespace
}  // namespace ui_test

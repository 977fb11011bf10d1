// SPDX-License-Identifier: MIT
#include "toolkit/file_list_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "tests/toolkit/toolkit_test_util.h"

namespace toolkit {
namespace {

// A file system that lists names and records every call.
class ListingFileSystem : public platform::FileSystem {
 public:
  // Listing needs names alone, so opening a file for reading or replacing ends in an I/O error
  // instead of handing back a file.
  std::unique_ptr<platform::ReadableFile> OpenForReading(const std::string&) override {
    throw platform::EInOutError(platform::kFileNotFound);
  }
  std::unique_ptr<platform::WritableFile> OpenForReplacing(const std::string&,
                                                           const platform::DataEnding&) override {
    throw platform::EInOutError(platform::kAccessDenied);
  }
  std::string CurrentDirectory() override { return current; }
  // The call is logged before the failure is raised, so a refused change still shows in `calls`
  // while `current` keeps its old value.
  void SetCurrentDirectory(const std::string& dir) override {
    calls.push_back("cd " + dir);
    if (fail_cd) throw platform::EInOutError(platform::kPathNotFound);
    current = dir;
  }
  // The mask is logged but filters nothing, and the names come back in the order of `names`:
  // b.kel, A.kel, c.KEL. The sorted order the tests expect is therefore the list box's work.
  platform::NameList FindFiles(const std::string& mask) override {
    calls.push_back("find " + mask);
    platform::NameList found;
    for (const std::string& name : names) found.push_back(name);
    return found;
  }

  std::string current = "/game";
  std::vector<std::string> names = {"b.kel", "A.kel", "c.KEL"};
  std::vector<std::string> calls;
  bool fail_cd = false;
};

TEST(FileListBoxTest, ReadsOnceAtTheFirstAskInItsCreationDirectory) {
  HeadlessApp h;
  PlainForm* form;
  h.app.CreateForm(form);
  ListingFileSystem fs;
  TFileListBox* files = form->Add<TFileListBox>(fs);
  files->SetMask("*.kel");
  files->SetVisible(false);
  // Moved after the list box was created: the "cd /game" expected below can only come from a
  // directory noted before this line.
  fs.current = "/elsewhere";
  // `CurrentDirectory` leaves no entry, so this rules out directory changes and searches so far,
  // not a look at the current directory.
  EXPECT_TRUE(fs.calls.empty());
  ASSERT_EQ(files->Items.Count(), 3);
  EXPECT_EQ(files->Items[0], "A.kel");
  EXPECT_EQ(files->Items[1], "b.kel");
  EXPECT_EQ(files->Items[2], "c.KEL");
  // A name that turns up after the first read is not picked up: the count stays 3 and the log
  // holds a single search.
  fs.names.push_back("d.kel");
  EXPECT_EQ(files->Items.Count(), 3);
  EXPECT_EQ(fs.calls, (std::vector<std::string>{"cd /game", "find *.kel"}));
  EXPECT_EQ(files->Directory(), "/game");
}

// The names read, shared, stay as they were read when a new mask makes the
// list box read again.
TEST(FileListBoxTest, SharedNamesStayAsReadPastANewMask) {
  HeadlessApp h;
  PlainForm* form;
  h.app.CreateForm(form);
  ListingFileSystem fs;
  TFileListBox* files = form->Add<TFileListBox>(fs);
  files->SetMask("*.kel");
  const std::shared_ptr<const platform::NameList> shared = files->Items.Shared();
  ASSERT_EQ(files->Items.Count(), 3);
  EXPECT_EQ(*shared, (platform::NameList{"A.kel", "b.kel", "c.KEL"}));
  fs.names = {"z.kel"};
  // The second read changes directory again before it searches, which makes four logged calls for
  // two masks. z.kel is listed under *.pak because the fake ignores masks.
  files->SetMask("*.pak");
  ASSERT_EQ(files->Items.Count(), 1);
  EXPECT_EQ(files->Items[0], "z.kel");
  EXPECT_EQ(*shared, (platform::NameList{"A.kel", "b.kel", "c.KEL"}));
  EXPECT_EQ(fs.calls,
            (std::vector<std::string>{"cd /game", "find *.kel", "cd /game", "find *.pak"}));
}

TEST(FileListBoxTest, AFailedScanRaisesItsIoError) {
  HeadlessApp h;
  PlainForm* form;
  h.app.CreateForm(form);
  ListingFileSystem fs;
  fs.fail_cd = true;
  TFileListBox* files = form->Add<TFileListBox>(fs);
  // Creating the list box above raises nothing even though the directory change is set to fail;
  // the error comes out of the first ask for the names.
  EXPECT_THROW(files->Items.Count(), platform::EInOutError);
}

}  // namespace
}  // namespace toolkit

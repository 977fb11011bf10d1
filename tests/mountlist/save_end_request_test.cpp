// SPDX-License-Identifier: MIT
// A request to end the program (SIGTERM, SIGINT, SIGHUP) that comes while a
// save writes waits for the save's end: the mount file then holds the whole
// new list, and the program ends with exit code 0.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "mountlist/mount_list.h"
#include "platform/end_request.h"
#include "platform/file_system.h"
#include "tests/testutil/temp_folder.h"
#include "tests/testutil/vector_mount_list.h"

namespace {

using mountlist_test::ReadBytes;
using mountlist_test::TempFolder;
using mountlist_test::WriteBytes;

// The real file system, whose save says when its first write comes and then
// takes a while over it: the request comes inside the save.
class SlowSaveFileSystem : public platform::FileSystem {
 public:
  explicit SlowSaveFileSystem(int ready) : ready_(ready) {}

  std::unique_ptr<platform::ReadableFile> OpenForReading(const std::string& name) override {
    return base_.OpenForReading(name);
  }
  std::unique_ptr<platform::WritableFile> OpenForReplacing(
      const std::string& name, const platform::DataEnding& ending) override {
    return std::make_unique<SlowFile>(base_.OpenForReplacing(name, ending), ready_);
  }
  std::string CurrentDirectory() override { return base_.CurrentDirectory(); }
  void SetCurrentDirectory(const std::string& dir) override { base_.SetCurrentDirectory(dir); }
  platform::NameList FindFiles(const std::string& mask) override { return base_.FindFiles(mask); }

 private:
  class SlowFile : public platform::WritableFile {
   public:
    SlowFile(std::unique_ptr<platform::WritableFile> file, int ready)
        : file_(std::move(file)), ready_(ready) {}
    void Write(const char* data, size_t n) override {
      (void)!::write(ready_, "r", 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      file_->Write(data, n);
    }
    void Commit() override { file_->Commit(); }

   private:
    std::unique_ptr<platform::WritableFile> file_;
    int ready_;
  };

  platform::FileSystem& base_ = platform::FileSystem::Default();
  int ready_;
};

TEST(SaveEndRequestTest, ARequestDuringASaveLetsItFinishThenEndsTheProgram) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempFolder folder;
    WriteBytes("kel.ini", "1\r\nold.kel\r\n");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      platform::TakeEndRequests();
      mountlist::VectorMountList list;
      list.SetChecked(list.Append("new1.kel"), true);
      list.Append("unticked.kel");
      list.SetChecked(list.Append("new2.kel"), true);
      SlowSaveFileSystem fs(ready[1]);
      try {
        mountlist::SaveMountList(list, fs);
      } catch (...) {
        _exit(4);
      }
      std::this_thread::sleep_for(std::chrono::seconds(5));
      _exit(5);
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(pid, signal);
    ::close(ready[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadBytes("kel.ini").value_or("none"), "2\r\nnew1.kel\r\nnew2.kel\r\n");
  }
}

}  // namespace

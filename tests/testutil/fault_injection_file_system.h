// SPDX-License-Identifier: MIT
// A file system for tests that wraps a real one and breaks it on purpose:
// fails the Nth write or the commit with a chosen code, or kills the process
// after some writes, so that what the mount file holds after a failure can be
// checked on real files. Counts the writes that reach the real file.
#ifndef KELINI_TESTS_TESTUTIL_FAULT_INJECTION_FILE_SYSTEM_H_
#define KELINI_TESTS_TESTUTIL_FAULT_INJECTION_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace mountlist_test {

class FaultInjectionFileSystem : public platform::FileSystem {
 public:
  explicit FaultInjectionFileSystem(platform::FileSystem& base = platform::FileSystem::Default())
      : base_(base) {}

  // The write with this 1-based number (counted over all files) raises the
  // I/O error `code` without writing anything.
  void FailWrite(int number, int code) {
    fail_write_ = number;
    fail_code_ = code;
  }
  // Commit raises `code` without putting the new content in place.
  void FailCommit(int code) { fail_commit_code_ = code; }
  // The process kills itself (SIGKILL) once this many writes have passed;
  // 0 kills it as Commit begins.
  void KillAfterWrites(int count) { kill_after_ = count; }
  // The read with this 1-based number raises the I/O error `code`.
  void FailRead(int number, int code) {
    fail_read_ = number;
    fail_read_code_ = code;
  }

  // The sizes of the writes that reached the real file, in order.
  const std::vector<size_t>& write_sizes() const { return write_sizes_; }
  // The byte counts asked for by each read.
  const std::vector<size_t>& read_requests() const { return read_requests_; }

  std::unique_ptr<platform::ReadableFile> OpenForReading(const std::string& name) override;
  std::unique_ptr<platform::WritableFile> OpenForReplacing(
      const std::string& name, const platform::DataEnding& ending) override;
  std::string CurrentDirectory() override { return base_.CurrentDirectory(); }
  void SetCurrentDirectory(const std::string& dir) override { base_.SetCurrentDirectory(dir); }
  platform::NameList FindFiles(const std::string& mask) override { return base_.FindFiles(mask); }

 private:
  friend class FaultyWritableFile;
  friend class FaultyReadableFile;

  platform::FileSystem& base_;
  int fail_write_ = 0;
  int fail_code_ = 0;
  int fail_commit_code_ = 0;
  int kill_after_ = -1;
  int fail_read_ = 0;
  int fail_read_code_ = 0;
  int writes_ = 0;
  int reads_ = 0;
  std::vector<size_t> write_sizes_;
  std::vector<size_t> read_requests_;
};

}  // namespace mountlist_test

#endif  // KELINI_TESTS_TESTUTIL_FAULT_INJECTION_FILE_SYSTEM_H_

// SPDX-License-Identifier: MIT
#include "tests/testutil/fault_injection_file_system.h"

#include <signal.h>
#include <unistd.h>

#include "platform/exception.h"

namespace mountlist_test {

// Reader and writer wrappers pass calls on to a real file, while counters in the shared
// FaultInjectionFileSystem decide which call fails or kills the process. Both are handed out by
// its open methods and hold a reference to it, so it must outlive them. The numbering runs on
// across files opened one after another.
class FaultyReadableFile : public platform::ReadableFile {
 public:
  FaultyReadableFile(FaultInjectionFileSystem& fs, std::unique_ptr<platform::ReadableFile> base)
      : fs_(fs), base_(std::move(base)) {}

  size_t Read(char* buf, size_t n) override {
    fs_.read_requests_.push_back(n);
    if (++fs_.reads_ == fs_.fail_read_) throw platform::EInOutError(fs_.fail_read_code_);
    return base_->Read(buf, n);
  }
  void Close() override { base_->Close(); }

 private:
  FaultInjectionFileSystem& fs_;
  std::unique_ptr<platform::ReadableFile> base_;
};

class FaultyWritableFile : public platform::WritableFile {
 public:
  FaultyWritableFile(FaultInjectionFileSystem& fs, std::unique_ptr<platform::WritableFile> base)
      : fs_(fs), base_(std::move(base)) {}

  void Write(const char* data, size_t n) override {
    // The count goes up before the test, so 1 names the first write and the default 0 matches
    // none. A failed write uses up its number but leaves no entry in write_sizes_.
    if (++fs_.writes_ == fs_.fail_write_) throw platform::EInOutError(fs_.fail_code_);
    base_->Write(data, n);
    fs_.write_sizes_.push_back(n);
    // Checked after the base write has returned, so with 2 the second write is handed on before
    // the process dies.
    if (fs_.kill_after_ > 0 && fs_.writes_ == fs_.kill_after_) ::kill(::getpid(), SIGKILL);
  }

  void Commit() override {
    if (fs_.kill_after_ == 0) ::kill(::getpid(), SIGKILL);
    if (fs_.fail_commit_code_ != 0) throw platform::EInOutError(fs_.fail_commit_code_);
    base_->Commit();
  }

 private:
  FaultInjectionFileSystem& fs_;
  std::unique_ptr<platform::WritableFile> base_;
};

std::unique_ptr<platform::ReadableFile> FaultInjectionFileSystem::OpenForReading(
    const std::string& name) {
  return std::make_unique<FaultyReadableFile>(*this, base_.OpenForReading(name));
}

std::unique_ptr<platform::WritableFile> FaultInjectionFileSystem::OpenForReplacing(
    const std::string& name, const platform::DataEnding& ending) {
  return std::make_unique<FaultyWritableFile>(*this, base_.OpenForReplacing(name, ending));
}

}  // namespace mountlist_test

// SPDX-License-Identifier: MIT
// What the mount file's reader and writer do when the file system refuses or
// fails them, on real files (and a fault-injecting layer where Linux cannot
// show the failure on demand).
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "mountlist/mount_file.h"
#include "platform/exception.h"
#include "tests/testutil/fault_injection_file_system.h"
#include "tests/testutil/scratch_file_system.h"
#include "tests/testutil/temp_folder.h"

// The renames and opens of this test program go through here, so that a test
// can run something at the moment a save renames its temporary file, or
// right after it creates one.
namespace {
void (*g_before_rename)() = nullptr;
void (*g_after_create)(int dir, const char* name) = nullptr;
}  // namespace

extern "C" int openat(int dir, const char* name, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  const int fd = static_cast<int>(::syscall(SYS_openat, dir, name, flags, mode));
  if (fd >= 0 && (flags & O_CREAT) != 0 && g_after_create != nullptr) g_after_create(dir, name);
  return fd;
}

extern "C" int renameat(int old_dir, const char* old_name, int new_dir, const char* new_name) {
  if (void (*before)() = std::exchange(g_before_rename, nullptr)) before();
  return static_cast<int>(::syscall(SYS_renameat2, old_dir, old_name, new_dir, new_name, 0));
}

extern "C" int rename(const char* old_name, const char* new_name) {
  return renameat(AT_FDCWD, old_name, AT_FDCWD, new_name);
}

namespace {

using mountlist::MountFileReader;
using mountlist::MountFileWriter;
using mountlist_test::FaultInjectionFileSystem;
using mountlist_test::FileSystemKind;
using mountlist_test::ListFolder;
using mountlist_test::ReadBytes;
using mountlist_test::ScratchFileSystem;
using mountlist_test::TempFolder;
using mountlist_test::WriteBytes;
using platform::kAccessDenied;
using platform::kDiskFull;
using platform::kFileNotFound;
using platform::kSharingViolation;

const std::string kOldBytes = "1\r\nold.kel\r\n";

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr gid_t kUsers = 100;

// Writes `names` as the save does.
void Save(const std::vector<std::string>& names,
          platform::FileSystem& fs = platform::FileSystem::Default()) {
  MountFileWriter writer(fs);
  writer.Open();
  writer.WriteNumberLine(static_cast<int32_t>(names.size()));
  for (const std::string& name : names) writer.WriteTextLine(name);
  writer.Close();
}

// `count` names of about 45 bytes, made of `letter`.
std::vector<std::string> ManyNames(int count, char letter) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    names.push_back(std::string(40, letter) + std::to_string(i) + ".kel");
  return names;
}

std::string SavedBytes(const std::vector<std::string>& names) {
  std::string bytes = std::to_string(names.size()) + "\r\n";
  for (const std::string& name : names) bytes += name + "\r\n";
  return bytes;
}

// The code of the I/O error that `step` raises, or -1 when it raises none.
int CodeRaisedBy(const std::function<void()>& step, std::string* message = nullptr) {
  try {
    step();
  } catch (const platform::EInOutError& error) {
    if (message != nullptr) *message = error.Message();
    return error.ErrorCode();
  }
  return -1;
}

void OpenReader() {
  MountFileReader reader;
  reader.Open();
}

class MountFileFaultsTest : public testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(MountFileFaultsTest, MissingFileIsNotFoundAndNotCreated) {
  std::string message;
  EXPECT_EQ(CodeRaisedBy(OpenReader, &message), kFileNotFound);
  EXPECT_EQ(message, "File not found");
  EXPECT_EQ(ListFolder(), "");
}

TEST_F(MountFileFaultsTest, ReadOnlyFileIsRefusedAndKeptEvenForRoot) {
  WriteBytes("kel.ini", kOldBytes, 0444);
  std::string message;
  EXPECT_EQ(CodeRaisedBy([] { Save({"new.kel"}); }, &message), kAccessDenied);
  EXPECT_EQ(message, "File access denied");
  EXPECT_EQ(ReadBytes("kel.ini"), kOldBytes);
  EXPECT_EQ(ListFolder(), "kel.ini");
  // Once writable again, the save goes through.
  ::chmod("kel.ini", 0644);
  Save({"new.kel"});
  EXPECT_EQ(ReadBytes("kel.ini"), SavedBytes({"new.kel"}));
}

TEST_F(MountFileFaultsTest, FolderOfThatNameIsAccessDenied) {
  ASSERT_EQ(::mkdir("kel.ini", 0755), 0);
  EXPECT_EQ(CodeRaisedBy(OpenReader), kAccessDenied);
  EXPECT_EQ(CodeRaisedBy([] { Save({}); }), kAccessDenied);
  EXPECT_TRUE(std::filesystem::is_directory("kel.ini"));
}

TEST_F(MountFileFaultsTest, AnotherCopysOpenFileConflictsAsOnWindows) {
  struct Case {
    bool first_writes;
    bool second_writes;
    int code;  // of the second open; -1 when it is allowed
  };
  for (const Case& c :
       {Case{false, false, -1}, Case{false, true, kSharingViolation},
        Case{true, false, kSharingViolation}, Case{true, true, kSharingViolation}}) {
    WriteBytes("kel.ini", kOldBytes);
    MountFileReader reader;
    MountFileWriter writer;
    if (c.first_writes) {
      writer.Open();
    } else {
      reader.Open();
    }
    std::string message;
    int code = CodeRaisedBy(
        [&] {
          if (c.second_writes) {
            Save({"new.kel"});
          } else {
            OpenReader();
          }
        },
        &message);
    EXPECT_EQ(code, c.code) << c.first_writes << c.second_writes;
    if (code == kSharingViolation) {
      EXPECT_EQ(message, "I/O error 32");
    }
    EXPECT_EQ(ReadBytes("kel.ini"), kOldBytes);
    reader.Close();
  }
  // Released holders leave the file free.
  Save({"new.kel"});
  EXPECT_EQ(ReadBytes("kel.ini"), SavedBytes({"new.kel"}));
}

TEST_F(MountFileFaultsTest, FailedWriteOrCommitKeepsTheOldBytesAndReleasesTheFile) {
  struct Case {
    const char* what;
    int fail_write;   // 1-based, 0 for none
    int fail_commit;  // code, 0 for none
  };
  const std::vector<std::string> names(20, std::string(40, 'n'));  // 844 bytes: 7 writes
  for (const Case& c : {Case{"first block", 1, 0}, Case{"a middle block", 4, 0},
                        Case{"the rest at Close", 7, 0}, Case{"commit", 0, 112}}) {
    WriteBytes("kel.ini", kOldBytes);
    FaultInjectionFileSystem fs;
    if (c.fail_write) fs.FailWrite(c.fail_write, kDiskFull);
    if (c.fail_commit) fs.FailCommit(c.fail_commit);
    std::string message;
    EXPECT_EQ(CodeRaisedBy([&] { Save(names, fs); }, &message), kDiskFull) << c.what;
    EXPECT_EQ(message, "I/O error 112");
    EXPECT_EQ(ReadBytes("kel.ini"), kOldBytes) << c.what;
    EXPECT_EQ(ListFolder(), "kel.ini") << c.what;
    Save({"again.kel"});
    EXPECT_EQ(ReadBytes("kel.ini"), SavedBytes({"again.kel"})) << c.what;
  }
}

// A small tmpfs mounted in the test's folder; skips the test where mounting
// is not allowed.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& dir) : dir_(dir) {
    ::mkdir(dir.c_str(), 0755);
    mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string dir_;
  bool mounted_;
};

TEST_F(MountFileFaultsTest, FullDiskIs112AndKeepsTheOldBytes) {
  SmallDisk disk(folder_.path() + "/disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  ASSERT_EQ(::chdir("disk"), 0);
  WriteBytes("kel.ini", kOldBytes, 0640);
  std::vector<std::string> names(2000, std::string(60, 'f'));  // 124 KB, twice the disk
  MountFileWriter writer;
  writer.Open();
  writer.WriteNumberLine(2000);
  std::string message;
  // The disk fills during a WriteTextLine, when a full buffer is written out.
  int code = CodeRaisedBy(
      [&] {
        for (const std::string& name : names) writer.WriteTextLine(name);
      },
      &message);
  EXPECT_EQ(code, kDiskFull);
  EXPECT_EQ(message, "I/O error 112");
  EXPECT_EQ(ReadBytes("kel.ini"), kOldBytes);
  EXPECT_EQ(mountlist_test::ModeOf("kel.ini"), 0640u);
  EXPECT_EQ(ListFolder(), "kel.ini");
  Save({"fits.kel"});
  EXPECT_EQ(ReadBytes("kel.ini"), SavedBytes({"fits.kel"}));
  ASSERT_EQ(::chdir(".."), 0);
}

// Killed between the writer's writes, or as it closes, a save leaves the old
// bytes, whether it renames a new file over the old one or, where the folder
// refuses new files, writes over the old one in place.
TEST_F(MountFileFaultsTest, SaveKilledHalfwayLeavesOldOrNewBytes) {
  const std::vector<std::string> names(30, std::string(50, 'k'));  // 1,564 bytes: 13 writes
  const std::string new_bytes = SavedBytes(names);
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir("game", 0755), 0);
  for (bool in_place : {false, true}) {
    if (in_place) {
      ASSERT_EQ(::chdir("game"), 0);
    }
    // Killed after 1, 6 and 13 writes, as Commit begins, and not at all.
    for (int kill_after : {1, 6, 13, 0, -1}) {
      WriteBytes("kel.ini", kOldBytes);
      if (in_place && ::geteuid() == 0) {
        ASSERT_EQ(::chown("kel.ini", kNobody, kNogroup), 0);
      } else if (in_place) {
        ASSERT_EQ(::chmod(".", 0555), 0);
      }
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        if (in_place && ::geteuid() == 0 && (::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0)) {
          ::_exit(99);
        }
        FaultInjectionFileSystem fs;
        fs.KillAfterWrites(kill_after);
        try {
          Save(names, fs);
        } catch (...) {
          ::_exit(2);
        }
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      std::optional<std::string> bytes = ReadBytes("kel.ini");
      if (kill_after < 0) {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << in_place;
        EXPECT_EQ(bytes, new_bytes) << in_place;
      } else {
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << kill_after;
        EXPECT_EQ(bytes, kOldBytes) << "in place " << in_place << ", killed after " << kill_after;
      }
      ::chmod(".", 0755);
    }
  }
}

TEST_F(MountFileFaultsTest, SaveKeepsPermissionBitsAndSymbolicLinks) {
  ASSERT_EQ(::mkdir("game", 0755), 0);
  WriteBytes("game/kel.ini", kOldBytes, 0604);
  ASSERT_EQ(::symlink("game/kel.ini", "kel.ini"), 0);
  Save({"linked.kel"});
  EXPECT_TRUE(std::filesystem::is_symlink("kel.ini"));
  EXPECT_EQ(ReadBytes("game/kel.ini"), SavedBytes({"linked.kel"}));
  EXPECT_EQ(mountlist_test::ModeOf("game/kel.ini"), 0604u);
  EXPECT_EQ(ListFolder("game"), "kel.ini");
}

TEST_F(MountFileFaultsTest, DanglingLinkGetsItsTargetCreated) {
  ASSERT_EQ(::mkdir("game", 0755), 0);
  ASSERT_EQ(::symlink("game/kel.ini", "kel.ini"), 0);
  EXPECT_EQ(CodeRaisedBy(OpenReader), kFileNotFound);
  Save({});
  EXPECT_TRUE(std::filesystem::is_symlink("kel.ini"));
  EXPECT_EQ(ReadBytes("game/kel.ini"), "0\r\n");
}

// A game folder is outside input. A link may lead the save to a file in the
// folder or below it; one that leads out of it, followed to its end, is
// refused, its target left byte for byte as it was and nothing created there.
// Reading through any link is allowed.
TEST_F(MountFileFaultsTest, LinkLeadingOutOfTheFolderIsRefusedForTheSave) {
  const std::string kTheirs = "export PATH=/usr/bin\n";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, target
    const char* outside_file;                                // read through the link; or none
  };
  for (const Case& c : std::vector<Case>{
           {"up and out", {{"kel.ini", "../outside/theirs"}}, "theirs"},
           {"a full path out", {{"kel.ini", folder_.path() + "/outside/theirs"}}, "theirs"},
           {"out by way of a link inside",
            {{"kel.ini", "hop"}, {"hop", "../outside/theirs"}},
            "theirs"},
           {"through a folder that is a link out",
            {{"kel.ini", "sub/theirs"}, {"sub", "../outside"}},
            "theirs"},
           {"dangling out", {{"kel.ini", "../outside/new.ini"}}, nullptr},
           {"dangling into a missing folder out", {{"kel.ini", "../nowhere/new.ini"}}, nullptr},
           {"down, then up and out", {{"kel.ini", "down/../../outside/theirs"}}, "theirs"},
       }) {
    std::filesystem::remove_all("game");
    std::filesystem::remove_all("outside");
    ASSERT_EQ(::mkdir("game", 0755), 0);
    ASSERT_EQ(::mkdir("outside", 0755), 0);
    WriteBytes("outside/theirs", kTheirs);
    ASSERT_EQ(::mkdir("game/down", 0755), 0);
    ASSERT_EQ(::chdir("game"), 0);
    for (const auto& [name, target] : c.links)
      ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
    if (c.outside_file != nullptr) {
      MountFileReader reader;
      reader.Open();
      EXPECT_EQ(reader.ReadText(), "export PATH=/usr/bin\n") << c.what;
    }
    std::string message;
    EXPECT_EQ(CodeRaisedBy([] { Save({"new.kel"}); }, &message), kAccessDenied) << c.what;
    EXPECT_EQ(message, "File access denied") << c.what;
    EXPECT_TRUE(std::filesystem::is_symlink("kel.ini")) << c.what;
    ASSERT_EQ(::chdir(".."), 0);
    EXPECT_EQ(ReadBytes("outside/theirs"), kTheirs) << c.what;
    EXPECT_EQ(ListFolder("outside"), "theirs") << c.what;
  }
}

// A link to a file in a folder below keeps working, by a relative path or a
// full one: the file is saved, the link stays.
TEST_F(MountFileFaultsTest, LinkToAFileBelowTheFolderIsSavedThrough) {
  ASSERT_EQ(::mkdir("profiles", 0755), 0);
  for (const std::string& target :
       {std::string("profiles/a.ini"), folder_.path() + "/profiles/a.ini",
        std::string("profiles/../profiles/a.ini")}) {
    WriteBytes("profiles/a.ini", kOldBytes);
    ::unlink("kel.ini");
    ASSERT_EQ(::symlink(target.c_str(), "kel.ini"), 0);
    Save({"new.kel"});
    EXPECT_TRUE(std::filesystem::is_symlink("kel.ini")) << target;
    EXPECT_EQ(ReadBytes("profiles/a.ini"), SavedBytes({"new.kel"})) << target;
    EXPECT_EQ(ListFolder("profiles"), "a.ini") << target;
  }
}

// A folder on the way to the link's target replaced, again and again while
// saves run, by a link that leads out of the game folder: no save writes
// outside it.
TEST_F(MountFileFaultsTest, AFolderSwappedForALinkOutDuringSavesLeadsNoSaveOut) {
  const std::string kTheirs = "theirs\n";
  ASSERT_EQ(::mkdir("outside", 0755), 0);
  WriteBytes("outside/a.ini", kTheirs);
  ASSERT_EQ(::mkdir("game", 0755), 0);
  ASSERT_EQ(::mkdir("game/sub", 0755), 0);
  WriteBytes("game/sub/a.ini", kOldBytes);
  ASSERT_EQ(::symlink("sub/a.ini", "game/kel.ini"), 0);
  ASSERT_EQ(::symlink("../outside", "game/out"), 0);
  ASSERT_EQ(::chdir("game"), 0);
  pid_t swapper = ::fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    for (;;) {
      // sub: a folder, then the link out, then the folder again.
      ::rename("sub", "real");
      ::rename("out", "sub");
      ::rename("sub", "out");
      ::rename("real", "sub");
    }
  }
  int saved = 0;
  for (int i = 0; i < 1000; ++i) {
    if (CodeRaisedBy([] { Save({"new.kel"}); }) == -1) ++saved;
  }
  ::kill(swapper, SIGKILL);
  ::waitpid(swapper, nullptr, 0);
  ASSERT_EQ(::chdir(".."), 0);
  EXPECT_EQ(ReadBytes("outside/a.ini"), kTheirs) << saved << " saves went through";
  EXPECT_EQ(ListFolder("outside"), "a.ini");
}

// A FIFO, a device or a socket as the mount file cannot hang the program or
// feed it without end: reading and saving refuse it at once, and leave it.
TEST_F(MountFileFaultsTest, FifoDeviceOrSocketIsRefusedAtOnce) {
  ::alarm(60);  // a hang ends the test binary rather than the whole run
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  int silent_writer = -1;
  for (const Case& c : std::vector<Case>{
           {"a FIFO", [] { ASSERT_EQ(::mkfifo("kel.ini", 0644), 0); }},
           {"a FIFO another program holds open and never writes",
            [&] {
              ASSERT_EQ(::mkfifo("kel.ini", 0644), 0);
              silent_writer = ::open("kel.ini", O_RDWR | O_NONBLOCK);
              ASSERT_GE(silent_writer, 0);
            }},
           {"a link to /dev/zero", [] { ASSERT_EQ(::symlink("/dev/zero", "kel.ini"), 0); }},
           {"a link to /dev/urandom", [] { ASSERT_EQ(::symlink("/dev/urandom", "kel.ini"), 0); }},
           {"a socket",
            [] {
              int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
              sockaddr_un address = {};
              address.sun_family = AF_UNIX;
              std::strcpy(address.sun_path, "kel.ini");
              ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
              ::close(fd);
            }},
       }) {
    c.make();
    struct stat before;
    ASSERT_EQ(::lstat("kel.ini", &before), 0);
    std::string message;
    EXPECT_EQ(CodeRaisedBy(OpenReader, &message), kAccessDenied) << c.what;
    EXPECT_EQ(message, "File access denied") << c.what;
    EXPECT_EQ(CodeRaisedBy([] { Save({"new.kel"}); }, &message), kAccessDenied) << c.what;
    EXPECT_EQ(message, "File access denied") << c.what;
    struct stat after;
    ASSERT_EQ(::lstat("kel.ini", &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(ListFolder(), "kel.ini") << c.what;
    if (silent_writer >= 0) ::close(silent_writer);
    silent_writer = -1;
    ::unlink("kel.ini");
  }
  ::alarm(0);
}

TEST_F(MountFileFaultsTest, MountFileInOtherLetterCaseIsReadAndRewrittenUnderItsName) {
  WriteBytes("KEL.INI", "1\r\nupper.kel\r\n");
  MountFileReader reader;
  reader.Open();
  EXPECT_EQ(reader.ReadText(), "1");
  reader.Close();
  Save({"saved.kel"});
  EXPECT_EQ(ListFolder(), "KEL.INI");
  EXPECT_EQ(ReadBytes("KEL.INI"), SavedBytes({"saved.kel"}));
}

TEST_F(MountFileFaultsTest, TwoCaseVariantsAreNeitherOne) {
  WriteBytes("KEL.INI", kOldBytes);
  WriteBytes("Kel.ini", kOldBytes);
  EXPECT_EQ(CodeRaisedBy(OpenReader), kFileNotFound);
  Save({});
  EXPECT_EQ(ListFolder(), "KEL.INI Kel.ini kel.ini");
  EXPECT_EQ(ReadBytes("kel.ini"), "0\r\n");
}

// A mount file that is a mount point of its own (as a container's bind-mounted
// file is) cannot be renamed over: it is rewritten in place, and its old bytes
// come back when that fails.
TEST_F(MountFileFaultsTest, BindMountedFileIsRewrittenInPlaceAndRestoredOnFailure) {
  SmallDisk disk(folder_.path() + "/disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount here (needs root)";
  WriteBytes("disk/elsewhere", kOldBytes);
  WriteBytes("kel.ini", "");
  ASSERT_EQ(::mount("disk/elsewhere", "kel.ini", nullptr, MS_BIND, nullptr), 0);
  struct Unmount {
    ~Unmount() { ::umount2("kel.ini", MNT_DETACH); }
  } unmount;
  const std::vector<std::string> names(10, std::string(40, 'p'));
  Save(names);
  EXPECT_EQ(ReadBytes("disk/elsewhere"), SavedBytes(names));
  Save({"short.kel"});
  EXPECT_EQ(ReadBytes("disk/elsewhere"), SavedBytes({"short.kel"}));
  // More than the small disk holds: 112, and the old bytes are back.
  const std::vector<std::string> too_many(2000, std::string(60, 'f'));
  EXPECT_EQ(CodeRaisedBy([&] { Save(too_many); }), kDiskFull);
  EXPECT_EQ(ReadBytes("disk/elsewhere"), SavedBytes({"short.kel"}));
  EXPECT_EQ(ListFolder(), "disk kel.ini");
}

// Runs `body` in a child process as an unprivileged user (nobody, group
// nogroup, also a member of `groups`) when the test runs as root (whom folder
// permissions do not stop); returns its exit status.
int RunUnprivileged(const std::function<int()>& body, const std::vector<gid_t>& groups = {}) {
  pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgroups(groups.size(), groups.data()) != 0 ||
                             ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(99);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST_F(MountFileFaultsTest, FolderThatRefusesNewFilesGetsTheFileRewrittenInPlace) {
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir("game", 0755), 0);
  WriteBytes("game/kel.ini", kOldBytes, 0666);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown("game", kNobody, kNogroup), 0);
    ASSERT_EQ(::chown("game/kel.ini", kNobody, kNogroup), 0);
  }
  ASSERT_EQ(::chmod("game", 0555), 0);
  const std::vector<std::string> names(10, std::string(40, 'p'));
  int status = RunUnprivileged([&] {
    if (::chdir("game") != 0) return 10;
    FaultInjectionFileSystem failing;
    failing.FailWrite(2, kDiskFull);
    if (CodeRaisedBy([&] { Save(names, failing); }) != kDiskFull) return 11;
    if (ReadBytes("kel.ini") != kOldBytes) return 12;
    Save(names);
    if (ReadBytes("kel.ini") != SavedBytes(names)) return 13;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ListFolder("game"), "kel.ini");
}

// A save removes the temporary files that killed saves left behind, and
// nothing else: not one a save in progress holds locked, nor other names.
TEST_F(MountFileFaultsTest, SaveRemovesTheTemporaryFilesOfKilledSaves) {
  WriteBytes("kel.ini", kOldBytes);
  for (const char* name : {".kel.ini.0123456789ab.tmp", ".kel.ini.fedcba987654.tmp",
                           ".kel.ini.not-a-save.tmp", "kel.ini.0123456789ab.tmp"}) {
    WriteBytes(name, "left");
  }
  int held = ::open(".kel.ini.fedcba987654.tmp", O_WRONLY);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &lock), 0);
  Save({"new.kel"});
  ::close(held);
  EXPECT_EQ(ListFolder(),
            ".kel.ini.fedcba987654.tmp .kel.ini.not-a-save.tmp kel.ini kel.ini.0123456789ab.tmp");
  EXPECT_EQ(ReadBytes("kel.ini"), SavedBytes({"new.kel"}));
}

// A second copy's save, run at the moment the first renames its temporary
// file, leaves that file alone: it is held until the rename is done. (With
// no mount file yet, no lock on it keeps the second one out.)
TEST_F(MountFileFaultsTest, ASaveAtTheMomentAnotherRenamesLeavesItsTemporaryFileAlone) {
  g_before_rename = [] {
    pid_t second = ::fork();
    if (second == 0) {
      try {
        Save({"second.kel"});
      } catch (...) {
      }
      ::_exit(0);
    }
    ::waitpid(second, nullptr, 0);
  };
  std::string message;
  EXPECT_EQ(CodeRaisedBy([] { Save({"first.kel"}); }, &message), -1) << message;
  g_before_rename = nullptr;
  EXPECT_EQ(ReadBytes("kel.ini"), SavedBytes({"first.kel"}));
  EXPECT_EQ(ListFolder(), "kel.ini");
}

// The clean-up of killed saves' files opens nothing but regular files of
// their naming, and those only for reading: a FIFO, a link or a folder so
// named is left unopened and in place.
TEST_F(MountFileFaultsTest, TheCleanUpOpensOnlyRegularFilesOfItsNamingAndNoneForWriting) {
  WriteBytes("kel.ini", kOldBytes);
  WriteBytes("elsewhere", "theirs");
  ASSERT_EQ(::mkfifo(".kel.ini.00000000f1f0.tmp", 0666), 0);
  ASSERT_EQ(::symlink("elsewhere", ".kel.ini.000000000000.tmp"), 0);
  ASSERT_EQ(::mkdir(".kel.ini.111111111111.tmp", 0755), 0);
  WriteBytes(".kel.ini.0123456789ab.tmp", "left");
  // A reader on the FIFO, so that opening it for writing would not fail.
  const int fifo_reader = ::open(".kel.ini.00000000f1f0.tmp", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifo_reader, 0);
  const int watch = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  for (const char* name : {".kel.ini.00000000f1f0.tmp", "elsewhere"}) {
    ASSERT_GE(::inotify_add_watch(watch, name, IN_OPEN), 0);
  }
  char drain[4096];
  while (::read(watch, drain, sizeof drain) > 0) {
  }
  Save({"new.kel"});
  char events[4096];
  EXPECT_LE(::read(watch, events, sizeof events), 0) << "the FIFO or the link's target was opened";
  ::close(watch);
  ::close(fifo_reader);
  EXPECT_EQ(ListFolder(),
            ".kel.ini.000000000000.tmp .kel.ini.00000000f1f0.tmp .kel.ini.111111111111.tmp "
            "elsewhere kel.ini");
  EXPECT_EQ(ReadBytes("elsewhere"), "theirs");
  EXPECT_EQ(ReadBytes("kel.ini"), SavedBytes({"new.kel"}));
}

// A mount file of several names (a mod manager's hard link) stays one file:
// every name holds the new list.
TEST_F(MountFileFaultsTest, AMountFileWithAnotherNameIsSavedUnderBoth) {
  ASSERT_EQ(::mkdir("mods", 0755), 0);
  WriteBytes("mods/kel.ini", kOldBytes);
  ASSERT_EQ(::link("mods/kel.ini", "kel.ini"), 0);
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{"new.kel"}, std::vector<std::string>(200, "long-name.kel")}) {
    Save(names);
    EXPECT_EQ(ReadBytes("kel.ini"), SavedBytes(names));
    EXPECT_EQ(ReadBytes("mods/kel.ini"), SavedBytes(names));
  }
  EXPECT_EQ(ListFolder(), "kel.ini mods");
}

// A save keeps the file's extended attributes (its ACL among them): copied
// to the new file, or, where one cannot be given to it, by writing in place.
TEST_F(MountFileFaultsTest, SaveKeepsTheExtendedAttributesOfTheFile) {
  WriteBytes("kel.ini", kOldBytes);
  const std::string kValue = "deployed by a mod manager";
  if (::setxattr("kel.ini", "user.kelini.test", kValue.data(), kValue.size(), 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system";
  }
  // An access list: the owner, the group and one more user, nobody.
  const bool acl_set = std::system("setfacl -m u:nobody:r kel.ini 2>/dev/null") == 0;
  char acl_before[256], value[64];
  const ssize_t acl_size =
      acl_set ? ::getxattr("kel.ini", "system.posix_acl_access", acl_before, sizeof acl_before) : 0;
  Save({"new.kel"});
  EXPECT_EQ(ReadBytes("kel.ini"), SavedBytes({"new.kel"}));
  const ssize_t n = ::getxattr("kel.ini", "user.kelini.test", value, sizeof value);
  EXPECT_EQ(std::string(value, static_cast<size_t>(std::max<ssize_t>(n, 0))), kValue);
  if (acl_set) {
    char acl_after[256];
    const ssize_t after =
        ::getxattr("kel.ini", "system.posix_acl_access", acl_after, sizeof acl_after);
    EXPECT_EQ(std::string(acl_after, static_cast<size_t>(std::max<ssize_t>(after, 0))),
              std::string(acl_before, static_cast<size_t>(std::max<ssize_t>(acl_size, 0))));
  }
  EXPECT_EQ(ListFolder(), "kel.ini");
}

// Marks a folder append-only until Clear or destruction, where the file
// system and the user allow it; skip_reason() says why not.
class AppendOnlyMark {
 public:
  explicit AppendOnlyMark(const char* dir) : fd_(::open(dir, O_RDONLY | O_DIRECTORY)) {
    int flags = 0;
    if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) {
      skip_reason_ = "no file attributes here";
      return;
    }
    plain_ = flags;
    flags |= FS_APPEND_FL;
    marked_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    if (!marked_) skip_reason_ = "cannot mark a folder append-only here (needs root)";
  }
  ~AppendOnlyMark() {
    Clear();
    if (fd_ >= 0) ::close(fd_);
  }
  AppendOnlyMark(const AppendOnlyMark&) = delete;
  AppendOnlyMark& operator=(const AppendOnlyMark&) = delete;

  void Clear() {
    if (marked_) ::ioctl(fd_, FS_IOC_SETFLAGS, &plain_);
    marked_ = false;
  }
  const std::string& skip_reason() const { return skip_reason_; }

 private:
  int fd_;
  int plain_ = 0;
  bool marked_ = false;
  std::string skip_reason_;
};

// A folder marked append-only takes new files but lets none be renamed or
// removed: the save writes in place and leaves no file behind.
TEST_F(MountFileFaultsTest, AnAppendOnlyFolderGetsTheFileWrittenInPlace) {
  ASSERT_EQ(::mkdir("game", 0755), 0);
  WriteBytes("game/kel.ini", kOldBytes);
  AppendOnlyMark mark("game");
  if (!mark.skip_reason().empty()) GTEST_SKIP() << mark.skip_reason();
  ASSERT_EQ(::chdir("game"), 0);
  std::string message;
  const int code = CodeRaisedBy([] { Save({"new.kel"}); }, &message);
  const std::string listing = ListFolder();
  const std::optional<std::string> bytes = ReadBytes("kel.ini");
  mark.Clear();
  ASSERT_EQ(::chdir(".."), 0);
  EXPECT_EQ(code, -1) << message;
  EXPECT_EQ(bytes, SavedBytes({"new.kel"}));
  EXPECT_EQ(listing, "kel.ini");
}

// In a folder open to all, a save by one user of a file that belongs to
// another, or to a group the saving user is not in, keeps the file's owner and
// group by writing over it in place; a file whose owner and group the new file
// can be given is replaced by one that has them.
TEST_F(MountFileFaultsTest, SaveKeepsTheOwnerAndGroupOfTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  struct Case {
    const char* what;
    uid_t uid;
    gid_t gid;
    bool in_place;
  };
  for (const Case& c : {Case{"another user's file", 0, 0, true},
                        Case{"own file, another group's", kNobody, 0, true},
                        Case{"own file, a group of the user's", kNobody, kUsers, false},
                        Case{"own file, own group", kNobody, kNogroup, false}}) {
    ASSERT_EQ(::chmod(folder_.path().c_str(), 0777), 0);
    WriteBytes("kel.ini", kOldBytes, 0666);
    ASSERT_EQ(::chown("kel.ini", c.uid, c.gid), 0);
    struct stat before;
    ASSERT_EQ(::stat("kel.ini", &before), 0);
    int status = RunUnprivileged(
        [] { return CodeRaisedBy([] { Save({"new.kel"}); }) == -1 ? 0 : 1; }, {kUsers});
    EXPECT_EQ(status, 0) << c.what;
    struct stat after;
    ASSERT_EQ(::stat("kel.ini", &after), 0);
    EXPECT_EQ(after.st_uid, c.uid) << c.what;
    EXPECT_EQ(after.st_gid, c.gid) << c.what;
    EXPECT_EQ(after.st_mode & 07777, 0666u) << c.what;
    EXPECT_EQ(after.st_ino == before.st_ino, c.in_place) << c.what;
    EXPECT_EQ(ReadBytes("kel.ini"), SavedBytes({"new.kel"})) << c.what;
    EXPECT_EQ(ListFolder(), "kel.ini") << c.what;
  }
}

// Another program swaps kel.ini, a hard link, with another file again and
// again while saves run (RENAME_EXCHANGE): each save writes the file it holds
// over that file's own old bytes, or writes nothing, so no file is ever torn
// and no save that reports done leaves a torn one; and a save renames nothing
// over the hard link. The other file has a second name too (so that every
// save writes in place), or has none (so that some saves rename).
TEST_F(MountFileFaultsTest, AMountFileSwappedWithAnotherFileDuringSavesIsNeverTorn) {
  const std::string first = SavedBytes(ManyNames(1200, 'f'));
  const std::vector<std::string> large = ManyNames(1000, 'l'), small = ManyNames(3, 's');
  const std::string theirs = SavedBytes(ManyNames(50, 't'));
  const std::vector<std::string> wholes = {first, SavedBytes(large), SavedBytes(small), theirs};
  auto whole = [&](const char* name) {
    const std::optional<std::string> bytes = ReadBytes(name);
    return bytes && std::find(wholes.begin(), wholes.end(), *bytes) != wholes.end();
  };
  auto exchange = [] {
    return ::syscall(SYS_renameat2, AT_FDCWD, "kel.ini", AT_FDCWD, "other.ini", RENAME_EXCHANGE);
  };
  for (bool other_linked : {true, false}) {
    std::filesystem::remove_all("mods");
    ::unlink("kel.ini");
    ::unlink("other.ini");
    ASSERT_EQ(::mkdir("mods", 0755), 0);
    WriteBytes("mods/kel.ini", first);
    ASSERT_EQ(::link("mods/kel.ini", "kel.ini"), 0);
    WriteBytes("other.ini", theirs);
    if (other_linked) {
      ASSERT_EQ(::link("other.ini", "mods/other.ini"), 0);
    }
    if (exchange() != 0) GTEST_SKIP() << "this file system cannot exchange names";
    pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
      for (;;) exchange();
    }
    int saved = 0, torn = 0, torn_after_done = 0;
    for (int i = 0; i < 200; ++i) {
      const bool done = CodeRaisedBy([&] { Save(i % 2 == 0 ? large : small); }) == -1;
      saved += done;
      const bool mix = !whole("mods/kel.ini") || (other_linked && !whole("mods/other.ini"));
      torn += mix;
      torn_after_done += mix && done;
    }
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    std::cout << (other_linked ? "both linked: " : "one linked: ") << saved
              << " of 200 saves done, " << torn << " torn\n";
    EXPECT_EQ(torn, 0) << other_linked << ": " << saved << " of 200 saves reported done";
    EXPECT_EQ(torn_after_done, 0) << other_linked;
    EXPECT_TRUE(whole("kel.ini")) << other_linked;
    EXPECT_TRUE(whole("other.ini")) << other_linked;
    struct stat linked;
    ASSERT_EQ(::stat("mods/kel.ini", &linked), 0);
    EXPECT_EQ(linked.st_nlink, 2u) << other_linked << ": the hard link was broken";
    EXPECT_EQ(ListFolder(), "kel.ini mods other.ini") << other_linked;
  }
}

// The name given to another file between the save's start and its writing:
// the save writes neither file and says so ("I/O error 32"), on either road
// (in place for a file with a second name).
TEST_F(MountFileFaultsTest, ANameGivenToAnotherFileBeforeTheWriteGetsNothingWritten) {
  const std::string theirs = "1\r\ntheirs.kel\r\n";
  for (bool linked : {false, true}) {
    std::filesystem::remove_all("mods");
    ::unlink("kel.ini");
    ASSERT_EQ(::mkdir("mods", 0755), 0);
    WriteBytes("kel.ini", kOldBytes);
    if (linked) {
      ASSERT_EQ(::link("kel.ini", "mods/kel.ini"), 0);
    }
    WriteBytes("other.ini", theirs);
    MountFileWriter writer;
    writer.Open();
    writer.WriteNumberLine(1);
    writer.WriteTextLine("new.kel");
    if (::syscall(SYS_renameat2, AT_FDCWD, "kel.ini", AT_FDCWD, "other.ini", RENAME_EXCHANGE) !=
        0) {
      GTEST_SKIP() << "this file system cannot exchange names";
    }
    std::string message;
    EXPECT_EQ(CodeRaisedBy([&] { writer.Close(); }, &message), kSharingViolation) << linked;
    EXPECT_EQ(message, "I/O error 32") << linked;
    EXPECT_EQ(ReadBytes("kel.ini"), theirs) << linked;
    EXPECT_EQ(ReadBytes("other.ini"), kOldBytes) << linked;
    EXPECT_EQ(ListFolder(), "kel.ini mods other.ini") << linked;
  }
}

// A file to be rewritten in place (here: one of two names) that is larger
// than a mount file can be (16 MiB) is refused, "I/O error 223", and kept.
TEST_F(MountFileFaultsTest, AFileTooLargeToBeAMountFileIsNotRewrittenInPlace) {
  const std::string huge(16 * 1024 * 1024 + 1, 'x');
  WriteBytes("kel.ini", huge);
  ASSERT_EQ(::link("kel.ini", "linked.ini"), 0);
  std::string message;
  EXPECT_EQ(CodeRaisedBy([] { Save({"new.kel"}); }, &message), 223);
  EXPECT_EQ(message, "I/O error 223");
  EXPECT_EQ(ReadBytes("kel.ini"), huge);
  EXPECT_EQ(ListFolder(), "kel.ini linked.ini");
}

// A kel.ini link to a file whose name leaves no room beside it for the
// temporary name (which adds 18 bytes to it; a name holds 255) is saved in
// place, and a missing target of that name is created.
TEST_F(MountFileFaultsTest, ALinkToANameWithNoRoomForATemporaryNameIsSaved) {
  for (size_t length : {237u, 238u, 255u}) {
    for (bool exists : {true, false}) {
      const std::string target = std::string(length - 4, 'n') + ".ini";
      std::filesystem::remove_all("profiles");
      ::unlink("kel.ini");
      ASSERT_EQ(::mkdir("profiles", 0755), 0);
      if (exists) WriteBytes("profiles/" + target, kOldBytes);
      ASSERT_EQ(::symlink(("profiles/" + target).c_str(), "kel.ini"), 0);
      std::string message;
      EXPECT_EQ(CodeRaisedBy([] { Save({"new.kel"}); }, &message), -1)
          << length << " " << exists << ": " << message;
      EXPECT_EQ(ReadBytes("profiles/" + target), SavedBytes({"new.kel"})) << length << exists;
      EXPECT_EQ(ListFolder("profiles"), target) << length << exists;
    }
  }
}

// A folder's default access list is not given to a saved file that had no
// list of its own (nor anything else the old file lacked); its mode stays.
TEST_F(MountFileFaultsTest, ASavedFileGetsNoAccessListItDidNotHave) {
  WriteBytes("kel.ini", kOldBytes, 0640);
  if (std::system("setfacl -d -m u:nobody:rwx . 2>/dev/null") != 0) {
    GTEST_SKIP() << "needs setfacl (Debian: acl) and a file system with access lists";
  }
  Save({"new.kel"});
  EXPECT_EQ(ReadBytes("kel.ini"), SavedBytes({"new.kel"}));
  errno = 0;
  EXPECT_LT(::getxattr("kel.ini", "system.posix_acl_access", nullptr, 0), 0);
  EXPECT_EQ(errno, ENODATA) << "the saved file got an access list";
  EXPECT_EQ(mountlist_test::ModeOf("kel.ini"), 0640u);
  EXPECT_EQ(ListFolder(), "kel.ini");
}

// A temporary file that its save gives up at once (another save's clean-up
// locked it in the moment after its creation) is removed then, not left.
TEST_F(MountFileFaultsTest, ATemporaryFileGivenUpAtItsCreationIsRemovedAtOnce) {
  WriteBytes("kel.ini", kOldBytes);
  static int holder = -1;
  g_after_create = [](int dir, const char* name) {
    if (holder >= 0 || !std::string_view(name).starts_with(".kel.ini.")) return;
    holder = ::openat(dir, name, O_RDONLY | O_CLOEXEC);
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    ::fcntl(holder, F_OFD_SETLK, &lock);
  };
  std::string message;
  const int code = CodeRaisedBy([] { Save({"new.kel"}); }, &message);
  g_after_create = nullptr;
  ASSERT_GE(holder, 0) << "no temporary file was made";
  ::close(holder);
  holder = -1;
  EXPECT_EQ(code, -1) << message;
  EXPECT_EQ(ReadBytes("kel.ini"), SavedBytes({"new.kel"}));
  EXPECT_EQ(ListFolder(), "kel.ini");
}

// An append-only folder that the saving user may add to but not list (so
// that opening it cannot tell its mark): the save still sees the mark, writes
// in place and leaves no file behind, save after save.
TEST_F(MountFileFaultsTest, AnAppendOnlyFolderTheUserCannotListGetsNoFileLeftBehind) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: marks a folder append-only, saves as nobody";
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir("game", 0755), 0);
  WriteBytes("game/kel.ini", kOldBytes, 0666);
  ASSERT_EQ(::chown("game/kel.ini", kNobody, kNogroup), 0);
  ASSERT_EQ(::chmod("game", 0733), 0);
  AppendOnlyMark mark("game");
  if (!mark.skip_reason().empty()) GTEST_SKIP() << mark.skip_reason();
  const int status = RunUnprivileged([] {
    if (::chdir("game") != 0) return 10;
    for (const char* name : {"first.kel", "second.kel", "third.kel"}) {
      if (CodeRaisedBy([&] { Save({name}); }) != -1) return 11;
    }
    return ReadBytes("kel.ini") == SavedBytes({"third.kel"}) ? 0 : 12;
  });
  const std::string listing = ListFolder("game");
  mark.Clear();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(listing, "kel.ini");
}

// A step of the save that fails leaves the old bytes exactly, on either road,
// for any user: the file given a second name (a hard link) takes the in-place
// road, and the failure is a write past the largest file this process may
// make (RLIMIT_FSIZE), somewhere past the old bytes' length.
TEST_F(MountFileFaultsTest, AFailedStepLeavesTheOldBytesExactlyOnEitherRoad) {
  struct Case {
    const char* what;
    bool linked;
    std::string old_bytes;
    std::vector<std::string> names;
  };
  const std::string small = SavedBytes(ManyNames(3, 'o'));
  for (const Case& c : {Case{"renamed", false, small, ManyNames(100, 'n')},
                        Case{"in place, a longer list", true, small, ManyNames(100, 'n')},
                        Case{"in place, both over a page", true, SavedBytes(ManyNames(1000, 'o')),
                             ManyNames(1200, 'n')}}) {
    WriteBytes("kel.ini", c.old_bytes);
    if (c.linked) {
      ASSERT_EQ(::link("kel.ini", "linked.ini"), 0);
    }
    const rlim_t limit = c.old_bytes.size() + 100;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit largest = {limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &largest) != 0) ::_exit(3);
      ::_exit(CodeRaisedBy([&] { Save(c.names); }) == -1 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << c.what << ": the save went through";
    EXPECT_EQ(ReadBytes("kel.ini"), c.old_bytes) << c.what;
    if (c.linked) {
      EXPECT_EQ(ReadBytes("linked.ini"), c.old_bytes) << c.what;
    }
    EXPECT_EQ(ListFolder(), c.linked ? "kel.ini linked.ini" : "kel.ini") << c.what;
    ::unlink("linked.ini");
  }
}

// Windows' attribute word on an NTFS file system through ntfs-3g (a game
// shared with Windows), on a loop image: a mount file marked read-only,
// hidden or system is refused ("File access denied") and kept with its mark,
// as Windows' own build refuses it; a plain one is saved and keeps its
// attributes, on either road.
TEST_F(MountFileFaultsTest, OnNtfsWindowsMarksAreRefusedAndAttributesKept) {
  ScratchFileSystem ntfs(FileSystemKind::kNtfs, "ntfs");
  if (!ntfs.skip_reason().empty()) GTEST_SKIP() << ntfs.skip_reason();
  ASSERT_EQ(::chdir("ntfs"), 0);
  auto attributes = [](const char* name) {
    unsigned char word[4] = {};
    if (::getxattr(name, "system.ntfs_attrib_be", word, sizeof word) != sizeof word) return ~0u;
    return unsigned{word[0]} << 24 | unsigned{word[1]} << 16 | unsigned{word[2]} << 8 | word[3];
  };
  auto mark = [](const char* name, unsigned value) {
    const unsigned char word[4] = {
        static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return ::setxattr(name, "system.ntfs_attrib_be", word, sizeof word, 0) == 0;
  };
  struct Case {
    unsigned attributes;
    bool linked;
    bool refused;
  };
  for (const Case& c : {Case{0x21, false, true}, Case{0x22, false, true}, Case{0x24, false, true},
                        Case{0x21, true, true}, Case{0x20, false, false},
                        Case{0x2020, false, false}, Case{0x2020, true, false}}) {
    ::unlink("linked.ini");
    ::unlink("kel.ini");
    WriteBytes("kel.ini", kOldBytes);
    if (c.linked) {
      ASSERT_EQ(::link("kel.ini", "linked.ini"), 0);
    }
    ASSERT_TRUE(mark("kel.ini", c.attributes));
    std::string message;
    const int code = CodeRaisedBy([] { Save({"new.kel"}); }, &message);
    EXPECT_EQ(code, c.refused ? kAccessDenied : -1) << std::hex << c.attributes << message;
    if (c.refused) {
      EXPECT_EQ(message, "File access denied");
    }
    EXPECT_EQ(ReadBytes("kel.ini"), c.refused ? kOldBytes : SavedBytes({"new.kel"}))
        << std::hex << c.attributes;
    EXPECT_EQ(attributes("kel.ini"), c.attributes) << std::hex << c.attributes;
    EXPECT_EQ(ListFolder(), c.linked ? "kel.ini linked.ini" : "kel.ini")
        << std::hex << c.attributes;
    if (c.refused) {
      mark("kel.ini", 0x20);
      Save({"new.kel"});
      EXPECT_EQ(ReadBytes("kel.ini"), SavedBytes({"new.kel"})) << "once the mark is gone";
    }
  }
  ASSERT_EQ(::chdir(folder_.path().c_str()), 0);
}

}  // namespace

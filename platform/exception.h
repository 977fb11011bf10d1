// SPDX-License-Identifier: MIT
// The program's error types. Every failure is raised as an Exception carrying a
// message; file failures as EInOutError, which also carries the numeric code.
#ifndef KELINI_PLATFORM_EXCEPTION_H_
#define KELINI_PLATFORM_EXCEPTION_H_

#include <stdexcept>
#include <string>

namespace platform {

// The general error type: a message, possibly empty.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// The silent error: ends a handler without being shown.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// A list or window that cannot take more ("Unable to insert a line").
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};

// An operation asked of an object in the wrong state
// ("Cannot make a visible window modal").
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

// A failed file step, with its code (the constants below): a Windows system
// error number on every OS where one fits; kFileNotOpen for a reader or writer
// used while closed; and, on POSIX, kErrnoCodeBase + errno for an errno value
// with no Windows number.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code);
  int ErrorCode() const { return code_; }

 private:
  int code_;
};

// The message for an I/O error code: "File not found" for kFileNotFound, ..., and
// "I/O error %d" with the code for every code not in the table.
std::string IoErrorMessage(int code);

// The codes. The messages are IoErrorMessage's.
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kSharingViolation = 32;
inline constexpr int kFileExists = 80;
inline constexpr int kInvalidParameter = 87;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kDiskFull = 112;
inline constexpr int kBusy = 170;
inline constexpr int kFilenameTooLong = 206;
inline constexpr int kFileTooLarge = 223;
inline constexpr int kIoDevice = 1117;
inline constexpr int kCannotResolveFilename = 1921;
// Windows keeps the codes with bit 29 set for applications, so these never
// collide with a system code.
inline constexpr int kErrnoCodeBase = 0x20000000;

}  // namespace platform

#endif  // KELINI_PLATFORM_EXCEPTION_H_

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

// A failed file step. The codes are Windows system error numbers, on every OS.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code);
  int ErrorCode() const { return code_; }

 private:
  int code_;
};

// The message for an I/O error code: "File not found" for 2, ..., and
// "I/O error %d" with the code for every code not in the table.
std::string IoErrorMessage(int code);

// Well-known codes.
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kSharingViolation = 32;
inline constexpr int kDiskFull = 112;

}  // namespace platform

#endif  // KELINI_PLATFORM_EXCEPTION_H_

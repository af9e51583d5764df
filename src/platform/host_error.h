// Host failures as the system's error numbers (53 file not found, 61 disk full, ...).
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace nelk {

/// The error numbers the programs show ("ERROR:  CODE=" and the builder's
/// error row).
namespace error_number {
inline constexpr int kIllegalValue = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace error_number

/// A failed host operation: its error number, a message for the sysop, and
/// the reason alone (the host's own wording, or the whole message).
class HostError : public std::runtime_error {
 public:
  HostError(int number, const std::string& message)
      : std::runtime_error(message), number_(number), reason_(message) {}
  HostError(int number, const std::string& message, std::string reason)
      : std::runtime_error(message), number_(number), reason_(std::move(reason)) {}
  int number() const { return number_; }
  /// Why it failed, without the operation and its file: "No such file or directory".
  const std::string& reason() const { return reason_; }

 private:
  int number_;
  std::string reason_;
};

/// The error number for an errno value (the one mapping of both programs).
int ErrorNumberFromErrno(int err);

/// Throws a HostError for errno value err; what names the failed operation
/// and its file, and the message adds the host's own wording.
[[noreturn]] void ThrowHostError(int err, const std::string& what);

}  // namespace nelk

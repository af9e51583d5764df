// Host failures as the system's error numbers: the one errno mapping of both programs.
#include "platform/host_error.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace nelk {
namespace {

using namespace error_number;

// errno values and the error numbers the programs show for them.
constexpr std::pair<int, int> kErrnoNumbers[] = {
    {ENOENT, kFileNotFound},       {ENOTDIR, kPathNotFound},
    {EACCES, kPermissionDenied},   {EPERM, kPermissionDenied},
    {EROFS, kPermissionDenied},    {EBUSY, kPermissionDenied},
    {ETXTBSY, kPermissionDenied},  {ENOSPC, kDiskFull},
    {EDQUOT, kDiskFull},           {EFBIG, kDiskFull},
    {EMFILE, kTooManyFiles},       {ENFILE, kTooManyFiles},
    {EIO, kDeviceIoError},         {ENAMETOOLONG, kBadFileName},
    {ENXIO, kDeviceUnavailable},   {ENODEV, kDeviceUnavailable},
    {ENOMEDIUM, kDiskNotReady},    {EMEDIUMTYPE, kDiskMediaError},
    {EBADF, kBadFileNameOrNumber}, {ENOMEM, kOutOfMemory},
    {EINVAL, kIllegalValue},       {EISDIR, kPathFileAccessError},
};

}  // namespace

int ErrorNumberFromErrno(int err) {
  for (const auto& [errnoValue, number] : kErrnoNumbers) {
    if (errnoValue == err) return number;
  }
  return kPathFileAccessError;
}

void ThrowHostError(int err, const std::string& what) {
  const std::string reason = std::strerror(err);
  throw HostError(ErrorNumberFromErrno(err), what + ": " + reason, reason);
}

}  // namespace nelk

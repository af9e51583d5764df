// Files on the host, opened by DOS name, with failures as HostError.
#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/host_error.h"
#include "platform/signals.h"

namespace nelk {
namespace {

// Never blocking: a FIFO or a device is opened at once, and then refused.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// A call interrupted by a signal is made again, unless the signal is one the
// programs end on: that one waits to be taken, and the call gives up.
bool TryAgain(int err) { return err == EINTR && !SignalPending(); }

// openat, made again as TryAgain says; -1 and errno when it fails.
int OpenAt(int directory, const std::string& path, int flags, mode_t mode = 0) {
  for (;;) {
    const int fd = openat(directory, path.c_str(), flags, mode);
    if (fd >= 0 || !TryAgain(errno)) return fd;
  }
}

// A FIFO, a device or a socket is refused as a file that is not there.
[[noreturn]] void ThrowNotRegular(const std::string& path) {
  throw HostError(error_number::kFileNotFound, "open " + path + ": not a regular file");
}

// Closes a descriptor on every way out of AppendToFile.
class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  ~FdCloser() {
    if (fd_ >= 0) close(fd_);
  }
  /// Closes now; the errno of a failed close, 0 when it succeeded.
  int CloseNow() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (TryAgain(errno)) continue;
      ThrowHostError(errno, "write " + path);
    }
    done += static_cast<size_t>(n);
  }
}

}  // namespace

HostFile HostFile::OpenForRead(const DosDrives& drives, std::string_view dosName) {
  return OpenHostPath(HostPath(drives, dosName));
}

HostFile HostFile::OpenHostPath(std::string path) {
  const int fd = OpenAt(AT_FDCWD, path, kReadFlags);
  if (fd < 0) ThrowHostError(errno, "open " + path);
  return Examined(fd, std::move(path));
}

HostFile HostFile::OpenItem(const ItemLibrary& library, const std::string& hostPath) {
  return OpenItemAt(library, AT_FDCWD, hostPath, hostPath, true);
}

HostFile HostFile::OpenItem(const ItemLibrary& library, const std::string& hostPath,
                            int directoryFd) {
  return OpenItemAt(library, directoryFd, std::string(HostNameOf(hostPath)), hostPath, true);
}

HostFile HostFile::OpenItemIn(const ItemLibrary& library, const DirectoryHandle& directory,
                              const std::string& name) {
  return OpenItemAt(library, directory.fd(), name, directory.PathOf(name), false);
}

// An entry of a directory as given needs no resolving unless it is a link,
// which the open without following links tells.
HostFile HostFile::OpenItemAt(const ItemLibrary& library, int directory, const std::string& name,
                              const std::string& path, bool examine) {
  if (!library.IsGivenDirectory(HostDirectoryOf(path))) return OpenResolvedItem(library, path);
  const int fd = OpenAt(directory, name, kReadFlags | O_NOFOLLOW);
  if (fd >= 0) return examine ? Examined(fd, path) : HostFile(fd, path);
  if (errno != ELOOP) ThrowHostError(errno, "open " + path);
  return OpenResolvedItem(library, path);
}

HostFile HostFile::Examined(int fd, std::string path) {
  HostFile file(fd, std::move(path));
  struct stat info {};
  if (fstat(fd, &info) != 0) ThrowHostError(errno, "stat " + file.path_);
  if (S_ISDIR(info.st_mode)) ThrowHostError(EISDIR, "open " + file.path_);
  if (!S_ISREG(info.st_mode)) ThrowNotRegular(file.path_);
  return file;
}

// The target is opened by its resolved path, whose directories are the
// library's own; O_NOFOLLOW keeps a link put in its place meanwhile from
// being followed out again.
HostFile HostFile::OpenResolvedItem(const ItemLibrary& library, const std::string& path) {
  const HostResolution target = ResolveHostPath(path);
  if (target.error == EPERM) {
    throw HostError(error_number::kFileNotFound, "open " + path + ": link " + target.refusedLink +
                                                     " of uid " + std::to_string(target.linkOwner) +
                                                     " not followed");
  }
  if (target.error != 0) ThrowHostError(target.error, "open " + path);
  if (!library.HoldsResolved(target.path)) {
    throw HostError(error_number::kFileNotFound,
                    "open " + path + ": not an item of the library");
  }
  const int fd = OpenAt(AT_FDCWD, target.path, kReadFlags | O_NOFOLLOW);
  if (fd < 0) ThrowHostError(errno, "open " + path);
  return Examined(fd, path);
}

HostFile::HostFile(HostFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      offset_(std::exchange(other.offset_, 0)),
      path_(std::move(other.path_)) {}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    offset_ = std::exchange(other.offset_, 0);
    path_ = std::move(other.path_);
  }
  return *this;
}

HostFile::~HostFile() {
  if (fd_ >= 0) close(fd_);
}

// pread keeps the offset here, so a seek costs no call; and it fails on what
// has no offsets, so a file opened without examination that is no regular
// file fails its first read as the failed open it is for the caller.
size_t HostFile::Read(char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = pread(fd_, buffer, size, static_cast<off_t>(offset_));
    if (n >= 0) {
      offset_ += static_cast<uint64_t>(n);
      return static_cast<size_t>(n);
    }
    if (errno == EISDIR) ThrowHostError(EISDIR, "open " + path_);
    if (errno == ESPIPE) ThrowNotRegular(path_);
    if (!TryAgain(errno)) ThrowHostError(errno, "read " + path_);
  }
}

void HostFile::Seek(uint64_t offset) {
  if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
    ThrowHostError(EINVAL, "seek " + path_);
  }
  offset_ = offset;
}

uint64_t HostFile::Size() const {
  struct stat info {};
  if (fstat(fd_, &info) != 0) ThrowHostError(errno, "stat " + path_);
  return static_cast<uint64_t>(info.st_size);
}

FileDate HostFile::Date() const {
  struct stat info {};
  return fstat(fd_, &info) == 0 ? LocalFileDate(info.st_mtime) : FileDate{};
}

void AppendToFile(const DosDrives& drives, std::string_view dosName, std::string_view bytes) {
  const std::string path = HostPathForCreate(drives, dosName);
  const int fd = OpenAt(AT_FDCWD, path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) ThrowHostError(errno, "open " + path);
  FdCloser closer(fd);
  WriteAll(fd, bytes, path);
  if (const int err = closer.CloseNow(); err != 0 && err != EINTR) {
    ThrowHostError(err, "close " + path);
  }
}

}  // namespace nelk

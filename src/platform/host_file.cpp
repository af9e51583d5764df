// Files on the host, opened by DOS name, with failures as HostError.
#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/host_error.h"

namespace nelk {
namespace {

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
      if (errno == EINTR) continue;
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
  int fd = -1;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowHostError(errno, "open " + path);
  HostFile file(fd, std::move(path));
  struct stat info {};
  if (fstat(fd, &info) != 0) ThrowHostError(errno, "stat " + file.path_);
  if (S_ISDIR(info.st_mode)) ThrowHostError(EISDIR, "open " + file.path_);
  return file;
}

HostFile HostFile::OpenInDirectory(const DirectoryHandle& directory, const std::string& name) {
  int fd = -1;
  do {
    fd = openat(directory.fd(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowHostError(errno, "open " + directory.PathOf(name));
  return HostFile(fd, directory.PathOf(name));
}

HostFile::HostFile(HostFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

HostFile::~HostFile() {
  if (fd_ >= 0) close(fd_);
}

size_t HostFile::Read(char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = read(fd_, buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    // Only a directory opened without examination gets this far: it is
    // reported as the failed open it is for the caller.
    if (errno == EISDIR) ThrowHostError(EISDIR, "open " + path_);
    if (errno != EINTR) ThrowHostError(errno, "read " + path_);
  }
}

void HostFile::Seek(uint64_t offset) {
  if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
    ThrowHostError(EINVAL, "seek " + path_);
  }
  if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) ThrowHostError(errno, "seek " + path_);
}

uint64_t HostFile::Size() const {
  struct stat info {};
  if (fstat(fd_, &info) != 0) ThrowHostError(errno, "stat " + path_);
  return static_cast<uint64_t>(info.st_size);
}

void AppendToFile(const DosDrives& drives, std::string_view dosName, std::string_view bytes) {
  const std::string path = HostPathForCreate(drives, dosName);
  int fd = -1;
  do {
    fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowHostError(errno, "open " + path);
  FdCloser closer(fd);
  WriteAll(fd, bytes, path);
  if (const int err = closer.CloseNow(); err != 0 && err != EINTR) {
    ThrowHostError(err, "close " + path);
  }
}

}  // namespace nelk

// A file written under a new name beside the one it replaces, and put in its place at the end.
#include "platform/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_error.h"

namespace nelk {
namespace {

// The new file's name: the target's name in capitals, the process id and
// ".NEW", so that two builders at work in one directory never share it.
std::string NewPathBeside(const std::string& target) {
  const size_t slash = target.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string name = target.substr(start);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return target.substr(0, start) + name + "." + std::to_string(getpid()) + ".NEW";
}

// The old file's permission bits lent to the new one; none when it is missing.
void TakeOverPermissions(int fd, const std::string& target) {
  struct stat old {};
  if (stat(target.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
}

}  // namespace

ReplacementFile::ReplacementFile(const DosDrives& drives, std::string_view dosName)
    : targetPath_(HostPathForCreate(drives, dosName)), newPath_(NewPathBeside(targetPath_)) {
  do {
    fd_ = open(newPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) ThrowHostError(errno, "create " + newPath_);
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) close(fd_);
  if (!committed_) unlink(newPath_.c_str());
}

void ReplacementFile::Write(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowHostError(errno, "write " + newPath_);
    }
    done += static_cast<size_t>(n);
  }
}

void ReplacementFile::Commit() {
  TakeOverPermissions(fd_, targetPath_);
  // A file system that cannot sync (EINVAL) has nothing more to write out.
  if (fsync(fd_) != 0 && errno != EINVAL) ThrowHostError(errno, "write " + newPath_);
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && errno != EINTR) ThrowHostError(errno, "close " + newPath_);
  if (rename(newPath_.c_str(), targetPath_.c_str()) != 0) {
    ThrowHostError(errno, "rename " + newPath_ + " to " + targetPath_);
  }
  committed_ = true;
}

}  // namespace nelk

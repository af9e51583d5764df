// Where the drop file named on the launcher's command line is, and its bytes.
#include "launcher/drop_file_path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "launcher/launcher_error.h"
#include "launcher/message_text.h"
#include "platform/dos_files.h"

namespace nelk {
namespace {

// The working directory's depth below the root: 0 at "/"; nothing when it
// cannot be read.
std::optional<size_t> WorkingDirectoryDepth() {
  const std::string cwd = WorkingDirectory();
  if (cwd.empty()) return std::nullopt;
  size_t depth = 0;
  for (const char* c = cwd.c_str(); *c != '\0'; ++c) {
    if (*c == '/' && c[1] != '/' && c[1] != '\0') ++depth;
  }
  return depth;
}

// An absolute host path as a path relative to the working directory, so that
// the DOS layer (which takes a leading separator as the root of the current
// drive) looks it up from the host's root.
std::string FromHostRoot(std::string_view absolute) {
  const std::optional<size_t> depth = WorkingDirectoryDepth();
  if (!depth) return std::string(absolute);
  std::string relative = ".";
  for (size_t i = 0; i < *depth; ++i) relative += "/..";
  relative.append(absolute);
  return relative;
}

[[noreturn]] void CannotRead(std::string_view path, int err) {
  throw LauncherError("cannot read the drop file " + EscapeControlBytes(path) + ": " +
                      std::strerror(err));
}

}  // namespace

std::string DropFileHostPath(std::string_view path) {
  const DosDrives drives;
  if (!path.empty() && path.front() == '/') return HostPath(drives, FromHostRoot(path));
  return HostPath(drives, path);
}

std::string ReadDropFileBytes(std::string_view path) {
  const std::string host = DropFileHostPath(path);
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(host.c_str(), "rbe"), &std::fclose);
  if (!file) CannotRead(path, errno);
  std::string bytes;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
  if (std::ferror(file.get()) != 0) CannotRead(path, errno);
  return bytes;
}

}  // namespace nelk

// Where the drop file named on the launcher's command line is, and its bytes.
#include "launcher/drop_file_path.h"

#include <optional>
#include <string>

#include "launcher/launcher_error.h"
#include "launcher/message_text.h"
#include "platform/dos_files.h"
#include "platform/host_error.h"
#include "platform/host_file.h"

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

[[noreturn]] void CannotRead(std::string_view path, std::string_view why) {
  throw LauncherError("cannot read the drop file " + EscapeControlBytes(path) + ": " +
                      EscapeControlBytes(why));
}

// Why the file could not be opened or read, in the host's words; HostFile
// refuses a FIFO or a device with a whole message of its own (no host
// wording), which names the host path as the lookup spelled it: the sysop is
// told the reason alone.
std::string WhyNotRead(const HostError& error) {
  const bool ownMessage = error.reason() == error.what();
  if (ownMessage && error.number() == error_number::kFileNotFound) return "not a regular file";
  return error.reason();
}

// The file's bytes, kDropFileLimit at most; throws LauncherError when it
// holds more.
std::string ReadBounded(HostFile& file, std::string_view path) {
  std::string bytes(kDropFileLimit + 1, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const size_t n = file.Read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  if (got > kDropFileLimit) CannotRead(path, "drop file too large (more than 64 KiB)");
  bytes.resize(got);
  return bytes;
}

}  // namespace

std::string DropFileHostPath(std::string_view path) {
  const DosDrives drives;
  if (!path.empty() && path.front() == '/') return HostPath(drives, FromHostRoot(path));
  return HostPath(drives, path);
}

// Opened as the programs open their files: a regular file only (a link to
// one is the BBS's own and is followed), without waiting, so that a FIFO or
// a device such as /dev/zero is refused at once instead of read for ever.
std::string ReadDropFileBytes(std::string_view path) {
  try {
    HostFile file = HostFile::OpenHostPath(DropFileHostPath(path));
    return ReadBounded(file, path);
  } catch (const HostError& error) {
    CannotRead(path, WhyNotRead(error));
  }
}

}  // namespace nelk

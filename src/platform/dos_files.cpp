// DOS names on Linux: drive letters, case-insensitive lookup and the DOS helpers.
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "shared/utf8_text.h"

namespace nelk {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Capital(a[i]) != Capital(b[i])) return false;
  }
  return true;
}

// Host names cannot hold a zero byte; callers may end a name with one.
std::string_view UpToZero(std::string_view name) { return name.substr(0, name.find('\0')); }

// The components of a path, split at any separator; empty ones are dropped.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Where a DOS path starts on the host, and the part of it left to look up.
// "X:NAME" (drive without separator) is taken from the root of drive X, as the
// programs keep no current directory per drive.
struct DosStart {
  std::optional<char> drive;
  std::string base;  // empty: the process's current directory
  std::string_view rest;
};

DosStart StartOf(const DosDrives& drives, std::string_view dosPath) {
  if (dosPath.size() >= 2 && IsLetter(dosPath[0]) && dosPath[1] == ':') {
    const char drive = Capital(dosPath[0]);
    return {drive, DriveRoot(drive), dosPath.substr(2)};
  }
  if (!dosPath.empty() && IsSeparator(dosPath[0])) {
    return {std::nullopt, DriveRoot(drives.currentDrive), dosPath};
  }
  return {std::nullopt, std::string(), dosPath};
}

bool EntryExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// A host name as the programs' texts hold it: a name in UTF-8 (its first
// byte above 127 begins a valid UTF-8 sequence, the rule for text files) in
// CP437, so that a path read from a UTF-8 DIR.FIL, which the line reader
// turns into CP437, finds the directory an editor or shell named in UTF-8.
// Any other name as it is.
std::string_view TextFormOf(std::string_view hostName, std::string& converted) {
  const size_t high = FindHighByte(hostName.data(), hostName.size());
  if (high == hostName.size() || !BeginsUtf8Character(hostName, high)) return hostName;
  converted.resize(hostName.size());
  converted.resize(Utf8ToCp437(hostName.data(), hostName.size(), converted.data()));
  return converted;
}

// The name in dir equal to name without regard to case, the host's name taken
// in its text form too (the smallest such name, so that the choice does not
// depend on the directory's order).
std::optional<std::string> FindIgnoringCase(const std::string& dir, std::string_view name) {
  const std::unique_ptr<DIR, DirCloser> handle(opendir(dir.empty() ? "." : dir.c_str()));
  if (!handle) return std::nullopt;
  std::optional<std::string> best;
  std::string converted;
  while (const dirent* entry = readdir(handle.get())) {
    const std::string_view candidate = entry->d_name;
    const bool same = SameIgnoringCase(candidate, name) ||
                      SameIgnoringCase(TextFormOf(candidate, converted), name);
    if (same && (!best || candidate < *best)) {
      best = std::string(candidate);
    }
  }
  return best;
}

// The host path of an existing entry of dir: the exact name when it exists,
// else a name differing only in case.
std::optional<std::string> LookUp(const std::string& dir, std::string_view name) {
  std::string exact = JoinHostPath(dir, name);
  if (EntryExists(exact)) return exact;
  if (const std::optional<std::string> match = FindIgnoringCase(dir, name)) {
    return JoinHostPath(dir, *match);
  }
  return std::nullopt;
}

std::string Capitals(std::string_view name) {
  std::string capitals(name);
  for (char& c : capitals) c = Capital(c);
  return capitals;
}

// Looks each component of rest up in the directory found so far, starting at
// base; once a component is missing the rest are kept as written (a new last
// component in capitals when capitalizeNew). "." and ".." are left to the host.
std::string ResolveFrom(std::string path, std::string_view rest, bool capitalizeNew) {
  const std::vector<std::string_view> parts = Components(rest);
  bool searching = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    std::optional<std::string> found;
    if (searching && part != "." && part != "..") found = LookUp(path, part);
    if (found) {
      path = std::move(*found);
    } else {
      searching = searching && (part == "." || part == "..");
      const bool capitalize = capitalizeNew && !searching && i + 1 == parts.size();
      path = JoinHostPath(path, capitalize ? Capitals(part) : std::string(part));
    }
  }
  return path;
}

std::string Resolve(const DosDrives& drives, std::string_view dosPath, bool capitalizeNew) {
  const DosStart start = StartOf(drives, UpToZero(dosPath));
  return ResolveFrom(start.base, start.rest, capitalizeNew);
}

// The status of a file opened for reading; nothing when it cannot be opened.
// O_NONBLOCK keeps a FIFO from stalling the open.
std::optional<struct stat> StatForRead(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  const bool ok = fstat(fd, &info) == 0;
  close(fd);
  if (!ok) return std::nullopt;
  return info;
}

// The drive root with symbolic links resolved, as getcwd reports directories.
std::string CanonicalRoot(char drive) {
  const std::string root = DriveRoot(drive);
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(root.c_str(), nullptr),
                                                         &std::free);
  return real ? std::string(real.get()) : root;
}

}  // namespace

std::string JoinHostPath(const std::string& directory, std::string_view name) {
  std::string joined = directory;
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined.append(name);
  return joined;
}

std::string HostPath(const DosDrives& drives, std::string_view dosPath) {
  return Resolve(drives, dosPath, false);
}

std::string HostPathForCreate(const DosDrives& drives, std::string_view dosPath) {
  return Resolve(drives, dosPath, true);
}

std::string HostPathIn(const std::string& hostDirectory, std::string_view dosPath) {
  return ResolveFrom(hostDirectory, UpToZero(dosPath), false);
}

size_t DosDirectoryLength(std::string_view dosPath) {
  const size_t separator = dosPath.find_last_of("\\/");
  if (separator != std::string_view::npos) return separator + 1;
  return dosPath.size() >= 2 && IsLetter(dosPath[0]) && dosPath[1] == ':' ? 2 : 0;
}

std::string DriveRoot(char letter) {
  const std::string variable = std::string("NELK_DRIVE_") + Capital(letter);
  const char* value = std::getenv(variable.c_str());
  return value != nullptr && *value != '\0' ? std::string(value) : std::string("/");
}

int FileExists(const DosDrives& drives, std::string_view name) {
  const std::optional<struct stat> info = StatForRead(HostPath(drives, name));
  return info && S_ISREG(info->st_mode) ? -1 : 0;
}

FileDate GetFileDate(const DosDrives& drives, std::string_view name) {
  const std::optional<struct stat> info = StatForRead(HostPath(drives, name));
  return info ? LocalFileDate(info->st_mtime) : FileDate{};
}

FileDate LocalFileDate(std::time_t modified) {
  std::tm local{};
  if (localtime_r(&modified, &local) == nullptr) return {};
  return {local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

void GetDrive(const DosDrives& drives, std::string& text) {
  if (!text.empty()) text[0] = drives.currentDrive;
}

void SelectDrive(DosDrives& drives, std::string_view text) {
  if (!text.empty() && IsLetter(text[0])) drives.currentDrive = Capital(text[0]);
}

std::string WorkingDirectory() {
  const std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) : std::string();
}

// An unreadable working directory (removed, say) reads as the drive's root.
std::string GetCurrentDir(const DosDrives& drives) {
  const std::string cwd = WorkingDirectory();
  if (cwd.empty()) return std::string();
  const std::string root = CanonicalRoot(drives.currentDrive);
  const std::vector<std::string_view> rootParts = Components(root);
  const std::vector<std::string_view> cwdParts = Components(cwd);
  size_t common = 0;
  while (common < rootParts.size() && common < cwdParts.size() &&
         rootParts[common] == cwdParts[common]) {
    ++common;
  }
  std::string dir;
  const auto add = [&dir](std::string_view part) {
    if (!dir.empty()) dir += '\\';
    dir.append(part);
  };
  for (size_t i = common; i < rootParts.size(); ++i) add("..");
  for (size_t i = common; i < cwdParts.size(); ++i) add(cwdParts[i]);
  return dir;
}

int ChangeDir(DosDrives& drives, std::string_view path) {
  const std::string_view name = UpToZero(path);
  const std::string host = HostPath(drives, name);
  if (host.empty() || chdir(host.c_str()) != 0) return 1;
  if (const std::optional<char> drive = StartOf(drives, name).drive) drives.currentDrive = *drive;
  return 0;
}

}  // namespace nelk

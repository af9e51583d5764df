// The directory search on Linux: the ordinary files of one directory with one extension, by DOS name.
#include "platform/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

namespace nelk {
namespace {

constexpr size_t kBaseWidth = 8;
constexpr size_t kExtensionWidth = 3;
constexpr std::string_view kNotInNames = "\"*+,./:;<=>?[\\]|";

std::string Capitals(std::string_view name) {
  std::string capitals(name);
  for (char& c : capitals) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return capitals;
}

bool IsNameByte(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code > 32 && code != 127 && kNotInNames.find(c) == std::string_view::npos;
}

bool AllNameBytes(std::string_view part) { return std::all_of(part.begin(), part.end(), IsNameByte); }

// An entry whose extension matches, with its name in capitals.
struct Entry {
  std::string name;
  std::string capitals;
};

bool HasExtension(std::string_view capitals, std::string_view extension) {
  return capitals.size() > extension.size() &&
         capitals[capitals.size() - extension.size() - 1] == '.' &&
         capitals.substr(capitals.size() - extension.size()) == extension;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The visible entries of the directory with the extension, of any type,
// sorted by capitals and then by name; nothing when it cannot be read.
std::vector<Entry> MatchingEntries(DIR* dir, std::string_view extension) {
  std::vector<Entry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name.empty() || name.front() == '.') continue;
    std::string capitals = Capitals(name);
    if (HasExtension(capitals, extension)) entries.push_back({std::string(name), std::move(capitals)});
  }
  if (errno != 0) return {};
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.capitals != b.capitals ? a.capitals < b.capitals : a.name < b.name;
  });
  return entries;
}

bool IsOrdinaryFile(int dirFd, const std::string& name) {
  struct stat info {};
  return fstatat(dirFd, name.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode);
}

// Entries [first, last) share their capitals. A DOS name opens the entry
// spelt in capitals, or else the smallest name of them (as HostPath finds
// it); that entry, if an ordinary file, is the one the name stands for.
void SortGroup(int dirFd, std::vector<Entry>::const_iterator first,
               std::vector<Entry>::const_iterator last, DirSearchResult& result) {
  auto opened = std::find_if(first, last, [](const Entry& e) { return e.name == e.capitals; });
  if (opened == last) opened = first;
  for (auto it = first; it != last; ++it) {
    if (!IsOrdinaryFile(dirFd, it->name)) continue;
    if (it == opened && IsDosName(it->capitals)) {
      result.files.push_back({it->capitals, it->name});
    } else {
      result.misfits.push_back(it->name);
    }
  }
}

}  // namespace

bool IsDosName(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return !base.empty() && base.size() <= kBaseWidth && extension.size() <= kExtensionWidth &&
         AllNameBytes(base) && AllNameBytes(extension);
}

DirSearchResult SearchDirectory(const DosDrives& drives, std::string_view directory,
                                std::string_view extension) {
  const std::string host = HostPath(drives, directory);
  const DirHandle dir(opendir(host.empty() ? "." : host.c_str()));
  if (!dir) return {};
  const std::vector<Entry> entries = MatchingEntries(dir.get(), Capitals(extension));
  DirSearchResult result;
  result.hostDirectory = host;
  for (auto first = entries.begin(); first != entries.end();) {
    const auto last = std::find_if(first, entries.end(),
                                   [&](const Entry& e) { return e.capitals != first->capitals; });
    SortGroup(dirfd(dir.get()), first, last, result);
    first = last;
  }
  return result;
}

bool OrdinaryFileExists(const DosDrives& drives, std::string_view dosName) {
  struct stat info {};
  const std::string host = HostPath(drives, dosName);
  return !host.empty() && stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace nelk

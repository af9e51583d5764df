// The directory search on Linux: the items of one directory with one extension, by DOS name.
#include "platform/dir_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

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

// Which of the 256 byte values a DOS name may hold: every name of a
// directory is checked, so it is looked up instead of searched for.
constexpr std::array<bool, 256> kNameBytes = [] {
  std::array<bool, 256> table{};
  for (size_t code = 33; code < table.size(); ++code) table[code] = code != 127;
  for (const char c : kNotInNames) table[static_cast<unsigned char>(c)] = false;
  return table;
}();

bool IsNameByte(char c) { return kNameBytes[static_cast<unsigned char>(c)]; }

bool AllNameBytes(std::string_view part) { return std::all_of(part.begin(), part.end(), IsNameByte); }

// An entry whose extension matches, with its name in capitals and what the
// listing told of its type.
struct Entry {
  std::string name;
  std::string capitals;
  ListedType type;
};

bool HasExtension(std::string_view capitals, std::string_view extension) {
  return capitals.size() > extension.size() &&
         capitals[capitals.size() - extension.size() - 1] == '.' &&
         capitals.substr(capitals.size() - extension.size()) == extension;
}

// The visible entries of the directory with the extension, of any type, in
// the order of the listing; nothing when it cannot be read.
std::vector<Entry> MatchingEntries(DirectoryHandle& dir, std::string_view extension) {
  std::vector<Entry> entries;
  const bool listed = dir.ListEntries([&](std::string_view name, ListedType type) {
    if (name.empty() || name.front() == '.') return;
    std::string capitals = Capitals(name);
    if (HasExtension(capitals, extension)) {
      entries.push_back({std::string(name), std::move(capitals), type});
    }
  });
  if (!listed) return {};
  return entries;
}

// The entries sorted by capitals and then by name; the entries themselves
// stay where they are, only pointers to them move.
using EntryOrder = std::vector<const Entry*>;
EntryOrder SortedByName(const std::vector<Entry>& entries) {
  EntryOrder order;
  order.reserve(entries.size());
  for (const Entry& entry : entries) order.push_back(&entry);
  std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) {
    const int byCapitals = a->capitals.compare(b->capitals);
    return byCapitals != 0 ? byCapitals < 0 : a->name < b->name;
  });
  return order;
}

// Entries [first, last) share their capitals. A DOS name opens the entry
// spelt in capitals, or else the smallest name of them (as HostPath finds
// it); that entry, if an item, is the one the name stands for. Only links
// and entries of untold type cost a stat, and only links a resolving.
void SortGroup(const DirectoryHandle& dir, const ItemLibrary& library,
               EntryOrder::const_iterator first, EntryOrder::const_iterator last,
               DirSearchResult& result) {
  auto opened = std::find_if(first, last, [](const Entry* e) { return e->name == e->capitals; });
  if (opened == last) opened = first;
  for (auto it = first; it != last; ++it) {
    const Entry& entry = **it;
    const EntryKind kind = dir.KindOf(entry.name, entry.type, library);
    if (kind == EntryKind::kNoItem) {
      result.notRegular.push_back(entry.name);
    } else if (kind == EntryKind::kStrayLink) {
      result.strayLinks.push_back(entry.name);
    } else if (it == opened && IsDosName(entry.capitals)) {
      result.files.push_back({entry.capitals, entry.name});
    } else {
      result.misfits.push_back(entry.name);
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

DirSearchResult SearchDirectory(const DosDrives& drives, const ItemLibrary& library,
                                std::string_view directory, std::string_view extension) {
  DirSearchResult result;
  result.directory = DirectoryHandle::Open(HostPath(drives, directory));
  if (!result.directory.isOpen()) return result;  // no files, and why the directory did not open
  const std::vector<Entry> entries = MatchingEntries(result.directory, Capitals(extension));
  const EntryOrder order = SortedByName(entries);
  for (auto first = order.begin(); first != order.end();) {
    const auto last = std::find_if(
        first, order.end(), [&](const Entry* e) { return e->capitals != (*first)->capitals; });
    SortGroup(result.directory, library, first, last, result);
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

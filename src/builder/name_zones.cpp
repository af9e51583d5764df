// The item names in the window: 14-column zones, five to a row.
#include "builder/name_zones.h"

#include "shared/bytes.h"

namespace nelk {
namespace {

constexpr size_t kZoneWidth = 14;
constexpr size_t kLastZoneColumn = 70;  // a zone starting beyond this goes to the next row
constexpr std::string_view kRowEnd = "\r\n";

}  // namespace

std::string NameWindowBytes(const std::vector<std::string>& names) {
  std::string bytes;
  size_t column = 1;
  for (const std::string& name : names) {
    bytes += name;
    column += name.size();
    const size_t nextZone = ((column - 1) / kZoneWidth + 1) * kZoneWidth + 1;
    if (nextZone > kLastZoneColumn) {
      bytes += kRowEnd;
      column = 1;
    } else {
      bytes.append(nextZone - column, ' ');
      column = nextZone;
    }
  }
  return bytes;
}

std::vector<std::string> NameRows(const std::vector<std::string>& names) {
  const std::string bytes = NameWindowBytes(names);
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find(kRowEnd, start);
    rows.push_back(TrimRight(std::string_view(bytes).substr(start, end - start)));
    start = end == std::string::npos ? bytes.size() : end + kRowEnd.size();
  }
  return rows;
}

}  // namespace nelk

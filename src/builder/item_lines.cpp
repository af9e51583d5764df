// The two lines of an item file the index takes: keywords and title, by item mode.
#include "builder/item_lines.h"

#include <utility>

#include "platform/host_file.h"
#include "shared/bytes.h"

namespace nelk {

std::string_view ItemExtension(ItemMode mode) { return mode == ItemMode::kSda ? "SDA" : "TXT"; }

ItemLines ReadItemLines(LineReader& lines, ItemMode mode) {
  std::string first;
  std::string second;
  if (lines.ReadLine(first)) lines.ReadLine(second);
  ItemLines item{Trim(first), Trim(second)};
  if (mode == ItemMode::kSda) std::swap(item.keywords, item.title);
  return item;
}

ItemLines ReadItemFile(std::string hostPath, ItemMode mode) {
  HostFile file = HostFile::OpenHostPath(std::move(hostPath));
  SourceOf<HostFile> source(file);
  LineReader lines(source);
  return ReadItemLines(lines, mode);
}

}  // namespace nelk

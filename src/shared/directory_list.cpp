// DIR.FIL: the item directories, one line each, and their letters in the index.
#include "shared/directory_list.h"

#include "shared/bytes.h"

namespace nelk {

std::optional<DirectoryEntry> ParseDirectoryLine(std::string_view line) {
  const std::string text = TrimLeft(line);
  const size_t end = text.find_first_of(" ;");
  // Without a blank or ";" end is npos, and substr then takes the whole text as the path.
  std::string path = text.substr(0, end);
  if (path.empty()) return std::nullopt;
  if (path.back() != '\\') path += '\\';
  std::string description;
  // "C:\X Games ; old" gives the description "Games"; in "C:\X;old games" the ";" ended the path,
  // so the description stays empty.
  if (end != std::string::npos && text[end] == ' ') {
    const size_t comment = text.find(';', end);
    description = Trim(std::string_view(text).substr(end, comment == std::string::npos
                                                              ? std::string::npos
                                                              : comment - end));
  }
  return DirectoryEntry{path, description};
}

}  // namespace nelk

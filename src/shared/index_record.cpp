// BASE.FIL's records: the 143-byte IndexRecord of one item, and where record n lies.
#include "shared/index_record.h"

#include <algorithm>

#include "shared/bytes.h"

namespace nelk {
namespace {

void AppendField(std::string& out, std::string_view text, size_t width) {
  // Cutting first keeps width - cut.size() from wrapping below zero, so exactly width bytes are
  // appended.
  const std::string_view cut = text.substr(0, std::min(text.size(), width));
  out.append(cut);
  out.append(width - cut.size(), ' ');
}

std::string FieldAt(std::string_view bytes, size_t offset, size_t width) {
  std::string field(width, ' ');
  // substr throws when offset lies past the end; a field that starts there stays all blanks. A
  // field only partly present overwrites the front and keeps blanks behind it.
  if (offset < bytes.size()) {
    const std::string_view part = bytes.substr(offset, width);
    field.replace(0, part.size(), part);
  }
  return field;
}

}  // namespace

std::string EncodeRecord(const IndexRecord& record) {
  std::string bytes;
  bytes.reserve(kRecordSize);
  // The order and widths fix the offsets DecodeRecord reads from: key at 0, keywords at 13, title
  // at 73.
  AppendField(bytes, record.key, kKeyWidth);
  AppendField(bytes, record.keywords, kKeywordsWidth);
  AppendField(bytes, record.title, kTitleWidth);
  return bytes;
}

IndexRecord DecodeRecord(std::string_view bytes) {
  return {FieldAt(bytes, 0, kKeyWidth), FieldAt(bytes, kKeyWidth, kKeywordsWidth),
          FieldAt(bytes, kKeyWidth + kKeywordsWidth, kTitleWidth)};
}

std::string StoredKeywords(std::string_view keywordLine) {
  // Each byte is written and the place moves on past all but blanks: a loop
  // without branches, as the nelkkey run does this for every item.
  std::string stored(keywordLine.size(), '\0');
  size_t kept = 0;
  for (const char c : keywordLine) {
    stored[kept] = c;
    kept += c != ' ' ? 1 : 0;
  }
  stored.resize(kept);
  UpperCase(stored);
  return stored;
}

}  // namespace nelk

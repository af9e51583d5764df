// BASE.FIL's records: the 143-byte IndexRecord of one item, and where record n lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nelk {

inline constexpr size_t kKeyWidth = 13;
inline constexpr size_t kKeywordsWidth = 60;
inline constexpr size_t kTitleWidth = 70;
/// The size of one record: no header, no separators, no line ends.
inline constexpr size_t kRecordSize = kKeyWidth + kKeywordsWidth + kTitleWidth;

/// One item of the index. Each field is text, left-aligned; encoded, it is
/// blank-padded to its width or cut at it.
struct IndexRecord {
  std::string key;       // directory letter and file name (the name alone without DIR.FIL)
  std::string keywords;  // no blanks, a to z in capitals
  std::string title;
};

/// The 143 bytes of a record, each field at its offset, cut or blank-padded.
std::string EncodeRecord(const IndexRecord& record);

/// The fields of 143 bytes, as fixed-width texts (trailing blanks kept).
/// Fewer bytes are read as if padded with blanks.
IndexRecord DecodeRecord(std::string_view bytes);

/// The byte offset of record n (from 1).
inline uint64_t RecordOffset(uint64_t n) { return (n - 1) * kRecordSize; }

/// The keyword line as stored: every blank removed, a to z made capitals.
std::string StoredKeywords(std::string_view keywordLine);

}  // namespace nelk

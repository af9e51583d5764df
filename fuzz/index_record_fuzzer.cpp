// Fuzzes BASE.FIL's record codec: DecodeRecord and EncodeRecord round trips.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "shared/index_record.h"

namespace {

using nelk::fuzz::Expect;

bool SameRecord(const nelk::IndexRecord& a, const nelk::IndexRecord& b) {
  return a.key == b.key && a.keywords == b.keywords && a.title == b.title;
}

// A text as its field holds it: cut at the width or padded with blanks.
std::string Fitted(std::string_view text, size_t width) {
  std::string field(text.substr(0, std::min(text.size(), width)));
  field.resize(width, ' ');
  return field;
}

// Record bytes: decoded and encoded again they come back, short ones padded.
void CheckBytes(std::string_view bytes) {
  const nelk::IndexRecord record = nelk::DecodeRecord(bytes);
  Expect(record.key.size() == nelk::kKeyWidth && record.keywords.size() == nelk::kKeywordsWidth &&
             record.title.size() == nelk::kTitleWidth,
         "decoded fields have their widths");
  const std::string encoded = nelk::EncodeRecord(record);
  Expect(encoded == Fitted(bytes, nelk::kRecordSize), "record bytes come back encoded as read");
}

// Fields: encoded into 143 bytes they decode to the fitted fields.
void CheckFields(const nelk::IndexRecord& record) {
  const std::string encoded = nelk::EncodeRecord(record);
  Expect(encoded.size() == nelk::kRecordSize, "a record is 143 bytes");
  const nelk::IndexRecord decoded = nelk::DecodeRecord(encoded);
  const nelk::IndexRecord fitted = {Fitted(record.key, nelk::kKeyWidth),
                                    Fitted(record.keywords, nelk::kKeywordsWidth),
                                    Fitted(record.title, nelk::kTitleWidth)};
  Expect(SameRecord(decoded, fitted), "encoded fields decode to themselves, cut or padded");
  Expect(nelk::EncodeRecord(decoded) == encoded, "encoding is stable");

  const std::string stored = nelk::StoredKeywords(record.keywords);
  Expect(stored.size() <= record.keywords.size(), "stored keywords are never longer");
  for (const char c : stored) {
    Expect(c != ' ' && (c < 'a' || c > 'z'), "stored keywords have no blank and no a to z");
  }
}

}  // namespace

// The input: as record bytes whole, and split into the three fields.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckBytes(std::string_view(reinterpret_cast<const char*>(data), size));

  FuzzedDataProvider provider(data, size);
  nelk::IndexRecord record;
  record.key = provider.ConsumeRandomLengthString(2 * nelk::kKeyWidth);
  record.keywords = provider.ConsumeRandomLengthString(2 * nelk::kKeywordsWidth);
  record.title = provider.ConsumeRemainingBytesAsString();
  CheckFields(record);
  return 0;
}

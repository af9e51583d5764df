// Fuzzes the builder's two item lines taken from a file's first block against the line reader's.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "builder/item_lines.h"
#include "fuzz_check.h"
#include "shared/line_reader.h"

using nelk::fuzz::Expect;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const nelk::ItemMode mode = data.ConsumeBool() ? nelk::ItemMode::kTxt : nelk::ItemMode::kSda;
  const size_t wanted = data.ConsumeIntegral<uint16_t>();
  const std::string file = data.ConsumeRemainingBytesAsString();
  // The first read of a file gives any part of its start, at least a byte
  // unless the file is empty.
  const size_t blockSize = file.empty() ? 0 : 1 + wanted % file.size();
  const std::optional<nelk::ItemLines> fast =
      nelk::ItemLinesOfFirstBlock(std::string_view(file).substr(0, blockSize), mode);
  if (!fast) return 0;  // the line reader decides this file
  nelk::StringSource source(file);
  nelk::LineReader lines(source);
  const nelk::ItemLines read = nelk::ReadItemLines(lines, mode);
  Expect(fast->keywords == read.keywords, "the keyword line is the line reader's");
  Expect(fast->title == read.title, "the title line is the line reader's");
  return 0;
}

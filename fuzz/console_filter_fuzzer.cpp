// Fuzzes the console filter: what reaches the sysop's terminal, whole and in random pieces.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "terminal/console_filter.h"

namespace {

using nelk::fuzz::Expect;

constexpr char kEsc = '\x1b';

bool ShownControl(unsigned char byte) {
  return byte == 7 || byte == 8 || byte == 9 || byte == 10 || byte == 12 || byte == 13;
}

// The numbers of a sequence's parameters are at most three significant digits.
bool NumbersSmall(std::string_view parameters) {
  unsigned number = 0;
  for (const char c : parameters) {
    if (c < '0' || c > '9') {
      number = 0;
      continue;
    }
    number = number * 10 + static_cast<unsigned>(c - '0');
    if (number > 999) return false;
  }
  return true;
}

// Checks the filter's output: every ESC starts a whole sequence of the ones
// the console passes, and no other control byte is in it.
void ExpectOnlyAllowed(std::string_view shown) {
  for (size_t at = 0; at < shown.size(); ++at) {
    const auto byte = static_cast<unsigned char>(shown[at]);
    if (byte >= 32 && byte != 127) continue;
    if (byte != kEsc) {
      Expect(ShownControl(byte), "no control byte but CR, LF, BS, BEL, TAB and FF is shown");
      continue;
    }
    Expect(at + 1 < shown.size() && shown[at + 1] == '[', "every ESC starts ESC [");
    size_t end = at + 2;
    while (end < shown.size() && shown[end] >= 0x30 && shown[end] <= 0x3F) ++end;
    Expect(end < shown.size(), "every sequence shown is whole");
    const std::string_view parameters = shown.substr(at + 2, end - at - 2);
    const char final = shown[end];
    Expect(std::string_view("mABCDHfJKsuhl").find(final) != std::string_view::npos,
           "a sequence shown is a colour, cursor, erase or cursor-visibility one");
    Expect(NumbersSmall(parameters), "no number above 999 is shown");
    Expect(nelk::ConsoleSequenceAllowed(parameters, final), "every sequence shown is allowed");
    at = end;
  }
}

bool HasControl(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<unsigned char>(c) < 32 || c == '\x7f';
  });
}

}  // namespace

// The input: up to 16 cut points (a count byte, then two bytes each), then
// the bytes written to the console.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  std::vector<size_t> cuts(provider.ConsumeIntegralInRange<size_t>(0, 16));
  for (size_t& cut : cuts) cut = provider.ConsumeIntegral<uint16_t>();
  const std::string raw = provider.ConsumeRemainingBytesAsString();
  for (size_t& cut : cuts) cut %= raw.size() + 1;
  std::sort(cuts.begin(), cuts.end());

  nelk::ConsoleFilter whole;
  const std::string shown = whole.Feed(raw);
  Expect(shown.size() <= raw.size(), "the console is never shown more bytes than written");
  ExpectOnlyAllowed(shown);
  if (!HasControl(raw)) Expect(shown == raw, "text without controls passes unchanged");

  nelk::ConsoleFilter pieces;
  std::string shownInPieces;
  size_t from = 0;
  for (const size_t cut : cuts) {
    pieces.Feed(std::string_view(raw).substr(from, cut - from), shownInPieces);
    from = cut;
  }
  pieces.Feed(std::string_view(raw).substr(from), shownInPieces);
  Expect(shownInPieces == shown, "bytes written in pieces are shown as when written at once");

  nelk::ConsoleFilter again;
  Expect(again.Feed(shown) == shown, "what the filter shows passes it unchanged");
  return 0;
}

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

bool IsC1(unsigned char byte) { return byte >= 0x80 && byte <= 0x9F; }

// Checks the filter's output: every ESC starts a whole sequence of the ones
// the console passes, and no other control byte is in it (no 8-bit one
// either, unless the output becomes UTF-8).
void ExpectOnlyAllowed(std::string_view shown, bool c1Controls) {
  for (size_t at = 0; at < shown.size(); ++at) {
    const auto byte = static_cast<unsigned char>(shown[at]);
    if (c1Controls) Expect(!IsC1(byte), "no 8-bit control reaches a raw console");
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

bool HasControl(std::string_view bytes, bool c1Controls) {
  return std::any_of(bytes.begin(), bytes.end(), [c1Controls](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127 || (c1Controls && IsC1(byte));
  });
}

}  // namespace

// The input: whether the console's output becomes UTF-8 (a byte), up to 16
// cut points (a count byte, then two bytes each), then the bytes written to
// the console.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const bool utf8 = provider.ConsumeBool();
  const nelk::ConsoleHighBytes high =
      utf8 ? nelk::ConsoleHighBytes::kCp437ToUtf8 : nelk::ConsoleHighBytes::kRaw;
  std::vector<size_t> cuts(provider.ConsumeIntegralInRange<size_t>(0, 16));
  for (size_t& cut : cuts) cut = provider.ConsumeIntegral<uint16_t>();
  const std::string raw = provider.ConsumeRemainingBytesAsString();
  for (size_t& cut : cuts) cut %= raw.size() + 1;
  std::sort(cuts.begin(), cuts.end());

  nelk::ConsoleFilter whole(high);
  const std::string shown = whole.Feed(raw);
  Expect(shown.size() <= raw.size(), "the console is never shown more bytes than written");
  ExpectOnlyAllowed(shown, !utf8);
  if (!HasControl(raw, !utf8)) Expect(shown == raw, "text without controls passes unchanged");

  nelk::ConsoleFilter pieces(high);
  std::string shownInPieces;
  size_t from = 0;
  for (const size_t cut : cuts) {
    pieces.Feed(std::string_view(raw).substr(from, cut - from), shownInPieces);
    from = cut;
  }
  pieces.Feed(std::string_view(raw).substr(from), shownInPieces);
  Expect(shownInPieces == shown, "bytes written in pieces are shown as when written at once");

  nelk::ConsoleFilter again(high);
  Expect(again.Feed(shown) == shown, "what the filter shows passes it unchanged");
  return 0;
}

// Fuzzes the removal of ANSI colour sequences: StripAnsi on any screen text, and by line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/strip_ansi.h"
#include "fuzz_check.h"

namespace {

using nelk::fuzz::Expect;

// True when the result is the input with some of its bytes left out, in order.
bool KeepsOrder(const std::string& input, const std::string& result) {
  size_t at = 0;
  for (const char c : result) {
    at = input.find(c, at);
    if (at == std::string::npos) return false;
    ++at;
  }
  return true;
}

// StripAnsi on each LF-ended line by itself, the model StripAnsiByLine must match.
std::string EachLineStripped(const std::string& input) {
  std::string out;
  for (size_t from = 0; from < input.size();) {
    const size_t lineFeed = input.find('\n', from);
    const size_t end = lineFeed == std::string::npos ? input.size() : lineFeed;
    std::string line = input.substr(from, end - from);
    nelk::StripAnsi(line);
    out += line;
    if (lineFeed != std::string::npos) out += '\n';
    from = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string text = input;
  nelk::StripAnsi(text);
  Expect(text.size() <= input.size(), "the result is never longer than the input");
  Expect(KeepsOrder(input, text), "the result is the input with bytes taken out");
  const size_t esc = text.find('\x1b');
  Expect(esc == std::string::npos || text.find('m', esc) == std::string::npos,
         "no ESC is left with an 'm' after it");
  if (input.find('\x1b') == std::string::npos) Expect(text == input, "a text without ESC stays");

  std::string again = text;
  nelk::StripAnsi(again);
  Expect(again == text, "stripping twice changes nothing more");

  Expect(nelk::StripAnsiByLine(input) == EachLineStripped(input),
         "the lines cleaned together are the lines cleaned each by itself");
  return 0;
}

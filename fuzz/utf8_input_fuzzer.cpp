// Fuzzes the decoder of a UTF-8 caller's input: any bytes, whole and split, against the encoder.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "terminal/charset_filter.h"

namespace {

using nelk::fuzz::Expect;

}  // namespace

// The input: the bytes received; from its end, where they are split in two.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const size_t cutSeed = provider.ConsumeIntegral<uint32_t>();
  const std::string raw = provider.ConsumeRemainingBytesAsString();
  const size_t cut = raw.empty() ? 0 : cutSeed % (raw.size() + 1);

  nelk::Utf8InputDecoder whole;
  const std::string decoded = whole.Feed(raw);
  Expect(decoded.size() <= raw.size(), "never more bytes than were received");
  Expect(decoded.find('\xff') == std::string::npos, "no byte 255, the break mark, is made");

  nelk::Utf8InputDecoder split;
  const std::string_view view(raw);
  const std::string first = split.Feed(view.substr(0, cut));
  Expect(first + split.Feed(view.substr(cut)) == decoded, "a split stream decodes as the whole");

  // What comes out is what a UTF-8 terminal would have sent for it: encoded
  // again, it decodes to itself.
  std::string encoded;
  nelk::AppendForLine(encoded, decoded, {nelk::LineCharset::kUtf8, false});
  nelk::Utf8InputDecoder again;
  Expect(again.Feed(encoded) == decoded, "the decoded bytes go out and back unchanged");

  // The door's own bytes, as a UTF-8 caller gets them, come back whole.
  std::string sent;
  nelk::AppendForLine(sent, raw, {nelk::LineCharset::kUtf8, false});
  nelk::Utf8InputDecoder back;
  std::string withoutFf = raw;
  std::erase(withoutFf, '\xff');
  Expect(back.Feed(sent) == withoutFf, "every byte but 255 goes out and comes back as itself");
  return 0;
}

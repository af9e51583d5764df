// Fuzzes the Enter filter behind the telnet engine, as a TCP line receives: whole and split.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "terminal/enter_filter.h"
#include "terminal/telnet_filter.h"

namespace {

using nelk::fuzz::Expect;

// The filters of one line, fed chunk by chunk as reads come in.
struct Receiver {
  nelk::TelnetFilter telnet;
  nelk::EnterFilter enter;
  std::string Feed(std::string_view raw, bool asTelnet) {
    std::string kept;
    for (const char c : asTelnet ? telnet.Feed(raw) : std::string(raw)) {
      if (enter.Keep(c)) kept.push_back(c);
    }
    return kept;
  }
};

// The bytes without the LF or NUL that comes right after a CR.
std::string WithoutEnterTails(std::string_view bytes) {
  std::string kept;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const bool tail = i > 0 && bytes[i - 1] == '\r' && (bytes[i] == '\n' || bytes[i] == '\0');
    if (!tail) kept.push_back(bytes[i]);
  }
  return kept;
}

}  // namespace

// The input: the bytes received; from its end, where they are split in two and
// whether the line is a telnet socket.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const size_t cutSeed = provider.ConsumeIntegral<uint32_t>();
  const bool asTelnet = provider.ConsumeBool();
  const std::string raw = provider.ConsumeRemainingBytesAsString();
  const size_t cut = raw.empty() ? 0 : cutSeed % (raw.size() + 1);

  Receiver whole;
  const std::string fedWhole = whole.Feed(raw, asTelnet);
  Expect(fedWhole.size() <= raw.size(), "the keys are never more bytes than were received");

  Receiver split;
  const std::string_view view(raw);
  const std::string first = split.Feed(view.substr(0, cut), asTelnet);
  Expect(first + split.Feed(view.substr(cut), asTelnet) == fedWhole,
         "a stream split in two gives the keys of the whole");

  nelk::TelnetFilter telnet;
  const std::string keys = asTelnet ? telnet.Feed(raw) : raw;
  Expect(fedWhole == WithoutEnterTails(keys), "only the LF or NUL right after a CR is dropped");
  return 0;
}

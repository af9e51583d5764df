// Fuzzes the telnet receive engine: TelnetFilter on any stream, whole and split, window-size reports too.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "terminal/telnet_filter.h"
#include "terminal/window_size.h"

namespace {

using nelk::fuzz::Expect;

}  // namespace

// The input: the bytes received; from its end, where they are split in two.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const size_t cutSeed = provider.ConsumeIntegral<uint32_t>();
  const std::string raw = provider.ConsumeRemainingBytesAsString();
  const size_t cut = raw.empty() ? 0 : cutSeed % (raw.size() + 1);

  nelk::TelnetFilter whole;
  const std::string fedWhole = whole.Feed(raw);
  Expect(fedWhole.size() <= raw.size(), "the data is never more bytes than were received");

  nelk::TelnetFilter split;
  const std::string_view view(raw);
  const std::string first = split.Feed(view.substr(0, cut));
  const std::string fedSplit = first + split.Feed(view.substr(cut));
  Expect(fedSplit == fedWhole, "a stream split in two gives the data of the whole");
  Expect(split.ReportedWindowSize() == whole.ReportedWindowSize(),
         "a stream split in two reports the window size of the whole");
  if (const std::optional<nelk::WindowSize> size = whole.ReportedWindowSize()) {
    Expect(nelk::PlausibleWidth(size->width) && nelk::PlausibleHeight(size->height),
           "only a believable window size is kept");
  }

  if (raw.find('\xff') == std::string::npos) Expect(fedWhole == raw, "data without IAC passes");

  // What the door queues for a telnet caller comes back as the same bytes.
  std::string queued;
  nelk::AppendTelnetData(queued, raw);
  nelk::TelnetFilter back;
  Expect(back.Feed(queued) == raw, "data escaped for telnet reads back as itself");
  return 0;
}

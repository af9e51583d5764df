// Fuzzes the key-sequence reader as a caller's line feeds it: whole, split, and at any pace.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "terminal/key_sequence.h"

namespace {

using nelk::fuzz::Expect;

// Long after every byte: a held ESC is a key of its own by then.
constexpr double kLater = 1e6;

// Feeds the bytes at time at, taking every whole key as each byte comes.
void FeedAndTake(nelk::KeySequenceReader& reader, std::string_view bytes, double at,
                 std::vector<int>& keys) {
  for (const char c : bytes) {
    reader.Feed(c, at);
    while (const std::optional<int> key = reader.Take(at)) keys.push_back(*key);
  }
}

void TakeRest(nelk::KeySequenceReader& reader, std::vector<int>& keys) {
  while (const std::optional<int> key = reader.Take(kLater)) keys.push_back(*key);
  Expect(!reader.Peek(kLater) && !reader.EscapeDeadline(), "nothing is held once all is taken");
}

bool IsKey(int key) {
  return (key >= 0 && key <= 255) || (key >= nelk::kKeyUp && key <= nelk::kKeyOther);
}

}  // namespace

// The input: the bytes received; from its end, where they are split in two.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const size_t cutSeed = provider.ConsumeIntegral<uint32_t>();
  const std::string raw = provider.ConsumeRemainingBytesAsString();
  const std::string_view view(raw);
  const size_t cut = raw.empty() ? 0 : cutSeed % (raw.size() + 1);

  nelk::KeySequenceReader whole;
  std::vector<int> keys;
  FeedAndTake(whole, view, 0, keys);
  TakeRest(whole, keys);

  // The same bytes in two reads a moment apart (well within an ESC's wait).
  nelk::KeySequenceReader split;
  std::vector<int> splitKeys;
  FeedAndTake(split, view.substr(0, cut), 0, splitKeys);
  FeedAndTake(split, view.substr(cut), nelk::kLoneEscapeSeconds / 2, splitKeys);
  TakeRest(split, splitKeys);
  Expect(splitKeys == keys, "a stream split in two reads gives the keys of the whole");

  size_t bytes = 0;
  for (const int key : keys) {
    Expect(IsKey(key), "every key is a byte or a terminal key");
    if (key <= 255) ++bytes;
  }
  Expect(bytes <= raw.size(), "no byte is invented");
  if (raw.find('\x1b') == std::string::npos) {
    Expect(bytes == raw.size() && keys.size() == raw.size(), "without ESC every byte is a key");
  }
  return 0;
}

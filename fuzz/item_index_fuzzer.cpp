// Fuzzes BASE.FIL as the door loads it: LoadItemIndex, then its records read back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "door/item_index.h"
#include "fakes/door_run.h"
#include "fakes/fake_call.h"
#include "fuzz_call.h"
#include "fuzz_check.h"
#include "platform/host_error.h"
#include "shared/bytes.h"
#include "shared/index_record.h"

namespace {

using nelk::fuzz::Expect;

// The running count is shown every 25 items.
constexpr size_t kCountStep = 25;

std::string CountText(size_t n) {
  return "\rITEMS:" + nelk::FormatNumber(static_cast<long long>(n));
}

// The keywords the door holds for record bytes: trailing blanks removed,
// folded to capitals.
std::string HeldKeywords(const std::string& base, size_t n) {
  const std::string field =
      base.substr(nelk::RecordOffset(n) + nelk::kKeyWidth, nelk::kKeywordsWidth);
  return nelk::FoldedCase(nelk::TrimRight(field));
}

// Reads back every record through the open BASE.FIL, then one past the end.
void CheckRecordsReadBack(nelk::testing::FakeCall& fake, const std::string& base, size_t count) {
  for (size_t n = 1; n <= count; ++n) {
    const nelk::IndexRecord record = nelk::ReadIndexRecord(fake.call, n);
    const nelk::IndexRecord expected =
        nelk::DecodeRecord(std::string_view(base).substr(nelk::RecordOffset(n), nelk::kRecordSize));
    Expect(record.key == expected.key && record.keywords == expected.keywords &&
               record.title == expected.title,
           "a record read back is the record at its offset");
  }
  if (base.size() < (count + 1) * nelk::kRecordSize) {
    bool refused = false;
    try {
      nelk::ReadIndexRecord(fake.call, count + 1);
    } catch (const nelk::HostError&) {
      refused = true;
    }
    Expect(refused, "a record past the end of BASE.FIL is refused");
  }
}

// Loads BASE.FIL as start-up does, then reads its records back.
void CheckIndex(nelk::testing::FakeCall& fake, const std::string& base) {
  fake.Connect(1);
  fake.dir.Write("BASE.FIL", base);
  const std::optional<nelk::DoorExit> end =
      nelk::testing::RunDoorStep([&] { nelk::LoadItemIndex(fake.call); });
  Expect(!end, "a BASE.FIL that can be read is loaded, whatever it holds");

  const size_t count = std::min(base.size() / nelk::kRecordSize, nelk::kMaxItems);
  Expect(fake.call.index.itemCount() == count, "every whole record up to the limit is an item");
  for (size_t n = 1; n <= count; ++n) {
    Expect(fake.call.index.keywords[n - 1] == HeldKeywords(base, n),
           "an item's keywords are its record's, trailing blanks removed, in capitals");
  }
  std::string counts;
  for (size_t n = kCountStep; n <= count; n += kCountStep) counts += CountText(n);
  counts += CountText(count) + std::string(nelk::kLineEnd);
  Expect(fake.line->sent() == counts, "the load shows a running count, then the items' count");
  CheckRecordsReadBack(fake, base, count);
}

}  // namespace

// The input: BASE.FIL's bytes. The limit of 1104 items lies beyond the sizes
// worth fuzzing (a unit test holds it); the sizes here cover the running count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string base(reinterpret_cast<const char*>(data), size);
  nelk::fuzz::InFakeCall([&](nelk::testing::FakeCall& fake) { CheckIndex(fake, base); });
  return 0;
}

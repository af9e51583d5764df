// Fuzzes the caller's answers: InputLine fed random key streams on the line and the console.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "door/input_line.h"
#include "door/watchdog.h"
#include "fakes/door_run.h"
#include "fakes/fake_call.h"
#include "fuzz_call.h"
#include "fuzz_check.h"
#include "fuzz_text.h"

namespace {

using nelk::fuzz::Expect;

constexpr int kCallerPort = 1;
// The carrier drops this long after the last key, so that every answer ends.
constexpr double kHangUpAfterLastKey = 5.0;

void CheckAnswer(const std::string& answer) {
  Expect(answer.size() <= nelk::kMaxAnswer, "an answer is at most 71 bytes");
  if (answer == nelk::kBreakMark) return;
  Expect(answer.empty() || answer.front() != ' ', "an answer has no leading blank");
  for (const char c : answer) {
    Expect(static_cast<unsigned char>(c) >= 32, "an answer holds no control byte");
    Expect(c < 'a' || c > 'z', "an answer is in capitals");
  }
}

// Types the pieces of keys of the input, then reads one answer.
void CheckInput(nelk::testing::FakeCall& fake, FuzzedDataProvider& provider) {
  fake.Connect(kCallerPort);
  if (provider.ConsumeBool()) nelk::StartWatchdog(fake.call);
  double at = 0;
  while (provider.remaining_bytes() > 0) {
    at += provider.ConsumeIntegralInRange<int>(0, 20) / 10.0;
    const bool local = provider.ConsumeBool();
    const std::string keys = provider.ConsumeRandomLengthString(16);
    if (local) {
      fake.console->Type(keys, at);
    } else {
      fake.line->Type(keys, at);
    }
  }
  fake.line->DropCarrierAfter(at + kHangUpAfterLastKey);

  std::string answer;
  const std::optional<nelk::DoorExit> end =
      nelk::testing::RunDoorStep([&] { answer = nelk::InputLine(fake.call); });
  if (end) {
    Expect(end->status == nelk::kExitNormal && end->signal == 0,
           "a lost caller ends the door normally");
    Expect(nelk::fuzz::LastLogLine(fake.dir.Read("NELK.LOG")).ends_with("-- CARRIER DROPPED --"),
           "a lost caller is logged as a dropped carrier");
    return;
  }
  CheckAnswer(answer);
}

}  // namespace

// The input: whether the watchdog runs; pieces of keys, each with its delay
// (0 to 2 s after the one before) and whether it is typed at the local
// keyboard or on the line. Keys due at once are typed before the prompt.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  nelk::fuzz::InFakeCall([&](nelk::testing::FakeCall& fake) { CheckInput(fake, provider); });
  return 0;
}

// Fuzzes the logo file: ShowLogo on any LOGO.ANS, the caller answering "2" and then Enter.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "door/welcome_screens.h"
#include "fakes/door_run.h"
#include "fakes/fake_call.h"
#include "fuzz_call.h"
#include "fuzz_check.h"
#include "fuzz_text.h"
#include "shared/bytes.h"

namespace {

using nelk::fuzz::Expect;

// The set a reply of one character chooses: the key line's keys are
// compared as written; any other reply ends with set A.
std::string SetChosenBy(const std::string& keyLine, char reply) {
  const std::string keys = keyLine + "   ";
  if (keys[1] == reply) return "B";
  if (keys[2] == reply) return "C";
  return "A";
}

// Reported, and checked as the door has it until it is decided (see
// fuzz/crashes/README.md): the question loop starts from the reply "*", so a
// key line with "*" among its three keys chooses that key's set at once and
// the question is never asked.
bool StarIsASetKey(const std::string& keyLine) {
  return (keyLine + "   ").substr(0, 3).find('*') != std::string::npos;
}

// Shows the logo to an ANSI caller who answers "2", then Enter.
void CheckLogo(nelk::testing::FakeCall& fake, const std::string& logo) {
  const std::vector<std::string> lines = nelk::fuzz::FileLines(logo);
  fake.Connect(1);
  fake.call.state.displayMode = "ANS";
  fake.dir.Write("LOGO.ANS", logo);
  // A reply that is no set key is asked again; Enter always ends the question.
  fake.line->TypeAnswers({"2", ""}, 0.5);
  fake.line->DropCarrierAfter(30);

  const std::optional<nelk::DoorExit> end =
      nelk::testing::RunDoorStep([&] { nelk::ShowLogo(fake.call); });
  Expect(!end, "the logo question ends with a set, whatever the logo holds");

  const std::string& sent = fake.line->sent();
  std::string expectedSet = "A";
  if (lines.size() < 2) {
    Expect(sent.empty(), "a logo of fewer than two lines is not shown");
  } else {
    std::string screen;
    for (size_t i = 1; i + 1 < lines.size(); ++i) screen += lines[i] + std::string(nelk::kLineEnd);
    if (StarIsASetKey(lines.front())) {
      Expect(sent == nelk::fuzz::AsSent(screen), "the logo's lines are shown");
      expectedSet = SetChosenBy(lines.front(), '*');
    } else {
      screen += fake.call.state.promptStart + lines.back() + " ";
      Expect(sent.starts_with(nelk::fuzz::AsSent(screen)),
             "the logo's lines are shown, then its last line as the question");
      expectedSet = SetChosenBy(lines.front(), '2');
    }
  }
  Expect(fake.call.state.setLetter == expectedSet, "the reply chooses the set of its key");
  Expect(nelk::fuzz::LastLogLine(fake.dir.Read("NELK.LOG")).ends_with("MODE: ANSI / " + expectedSet),
         "the mode and the set are logged last");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string logo(reinterpret_cast<const char*>(data), size);
  nelk::fuzz::InFakeCall([&](nelk::testing::FakeCall& fake) { CheckLogo(fake, logo); });
  return 0;
}

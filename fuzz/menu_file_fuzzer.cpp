// Fuzzes the menu file: LoadCommandKeys and DrawMenu on any MENU_A.ANS.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "door/menu_file.h"
#include "fakes/door_run.h"
#include "fakes/fake_call.h"
#include "fuzz_call.h"
#include "fuzz_check.h"
#include "fuzz_text.h"
#include "shared/bytes.h"

namespace {

using nelk::fuzz::Expect;

// Compared with the end of the last log line, so whatever the log puts before the message is not
// checked, while its two blanks before "program aborted" must match exactly.
constexpr const char* kMenuFatal = "NO OR BAD FILE MENU_A.ANS OR MENU_A.ASC,  program aborted";

// A menu that cannot be read ends the door, fatally and with its message.
void CheckFatalEnd(const nelk::testing::FakeCall& fake, const nelk::DoorExit& end) {
  Expect(end.status == nelk::kExitFatal, "a bad menu ends the door with the fatal status");
  Expect(nelk::fuzz::LastLogLine(fake.dir.Read("NELK.LOG")).ends_with(kMenuFatal),
         "a bad menu is logged as such");
}

// Slots count from 1 and characters from 0: the key line "ab" must give 65 in slot 1 and 66 in
// slot 2, with slots 3 to 9 still 0. Characters after the ninth are not looked at.
void CheckKeys(const nelk::testing::FakeCall& fake, const std::string& keyLine) {
  for (size_t slot = 1; slot <= 9; ++slot) {
    const int key = fake.call.commandKeys[slot];
    if (slot <= keyLine.size()) {
      const char c = keyLine[slot - 1];
      // Only a to z are raised. The cast keeps bytes above 127 positive where char is signed: byte
      // 0x84 is expected as 132, not -124.
      const int expected = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      Expect(key == expected, "a command key is its character of the key line in capitals");
    } else {
      Expect(key == 0, "slots beyond the key line keep their keys");
    }
  }
}

// Loads the keys and draws the menu, whole and as the prompt alone.
void CheckMenu(nelk::testing::FakeCall& fake, const std::string& menu) {
  const std::vector<std::string> lines = nelk::fuzz::FileLines(menu);
  fake.Connect(1);
  fake.dir.Write("MENU_A.ANS", menu);
  const std::string& promptStart = fake.call.state.promptStart;

  std::optional<nelk::DoorExit> end =
      nelk::testing::RunDoorStep([&] { nelk::LoadCommandKeys(fake.call, "A", "ANS"); });
  // This return also guards lines.front() below, which needs at least one line.
  if (lines.empty()) {
    Expect(end.has_value(), "a menu without a key line ends the door");
    CheckFatalEnd(fake, *end);
    return;
  }
  Expect(!end, "a menu with a key line gives its keys");
  CheckKeys(fake, lines.front());

  end = nelk::testing::RunDoorStep([&] { nelk::DrawMenu(fake.call, true, "A", "ANS"); });
  // A single line is enough for the keys but not for drawing, so the same file passes the load
  // above and ends the door here.
  if (lines.size() < 2) {
    Expect(end.has_value(), "a menu without a screen line ends the door");
    CheckFatalEnd(fake, *end);
    return;
  }
  Expect(!end, "a menu of two lines or more is drawn");
  std::string screen = "\f";
  // Leaves out the key line and the prompt line: of four lines, 1 and 2 are screen lines; of two,
  // none is, and only the form feed precedes the prompt.
  for (size_t i = 1; i + 1 < lines.size(); ++i) screen += lines[i] + std::string(nelk::kLineEnd);
  screen += promptStart + lines.back() + " ";
  Expect(fake.line->sent() == nelk::fuzz::AsSent(screen),
         "the full menu is a form feed, the screen lines and the last line as the prompt");
  Expect(fake.call.menuPrompt == lines.back(), "the menu's last line is kept as the prompt");

  // Without this the full menu would still stand before the prompt in the next comparison. The
  // full draw must come first, as it sets the prompt that is drawn alone here.
  fake.line->ClearSent();
  end = nelk::testing::RunDoorStep([&] { nelk::DrawMenu(fake.call, false, "A", "ANS"); });
  Expect(!end, "the kept prompt is drawn");
  Expect(fake.line->sent() == nelk::fuzz::AsSent(promptStart + lines.back() + " "),
         "the prompt alone is the kept last line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string menu(reinterpret_cast<const char*>(data), size);
  nelk::fuzz::InFakeCall([&](nelk::testing::FakeCall& fake) { CheckMenu(fake, menu); });
  return 0;
}

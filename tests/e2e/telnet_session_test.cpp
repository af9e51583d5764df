// A door served straight from a socket (-S): it opens the telnet session as a BBS would.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_log.h"
#include "harness/door_process.h"
#include "harness/printable_bytes.h"
#include "harness/test_board.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr auto kBound = 15s;
// WILL ECHO, WILL and DO SUPPRESS-GO-AHEAD, WILL and DO BINARY, DO NAWS.
const std::string kOpening =
    "\xff\xfb\x01\xff\xfb\x03\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00\xff\xfd\x1f"s;

TEST(TelnetSession, TheDoorOpensTheSessionAndServesAClientWhateverItAnswers) {
  struct Case {
    const char* name;
    std::string replies;  // the client's answers to the opening
  };
  const Case kCases[] = {
      {"agreeing", "\xff\xfd\x01\xff\xfd\x03\xff\xfb\x03\xff\xfd\x00\xff\xfb\x00\xff\xfb\x1f"
                   "\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s},
      {"refusing binary and the window size",
       "\xff\xfd\x01\xff\xfd\x03\xff\xfb\x03\xff\xfe\x00\xff\xfc\x00\xff\xfc\x1f"s},
      {"answering nothing", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ScratchDir dir;
    WriteBoard(dir, NumberedItems(2));
    DoorProcess door(BoardDoor(dir, LineKind::kTelnetSocket, {"-P3", "-S"}));
    ASSERT_TRUE(door.ReadUntil(Side::kCaller, kOpening, kBound));
    EXPECT_EQ(door.CallerBytes().find(kOpening), 0u) << Printable(door.CallerBytes());
    if (!c.replies.empty()) {
      ASSERT_TRUE(door.Send(c.replies));
    }
    ASSERT_TRUE(Converse(door, Side::kCaller,
                         {{"Set? ", "1\r"}, {"Choice? ", "G\r"}, {"Log off? ", "Y\r"}}));
    EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
    // The opening is the door's one telnet command: the replies get no answer.
    EXPECT_EQ(door.CallerBytes().find('\xff', kOpening.size()), std::string::npos)
        << Printable(door.CallerBytes());
  }
}

// A name with a "-" before an S is no -S: the rest is a command error, and a
// BBS's telnet line gets no command from the door.
TEST(TelnetSession, TheEndOfANameIsNoSessionSwitch) {
  const ScratchDir dir;
  WriteBoard(dir, NumberedItems(2));
  DoorProcess door(BoardDoor(dir, LineKind::kTelnetSocket, {"-P3", "-NANNE-SOPHIE"}));
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       {{"Set? ", "1\r"}, {"Choice? ", "G\r"}, {"Log off? ", "Y\r"}}));
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
  EXPECT_EQ(door.CallerBytes().find('\xff'), std::string::npos) << Printable(door.CallerBytes());
  const std::vector<std::string> log = DoorLogTexts(dir.path());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "Command error: -SOPHIE");
  EXPECT_NE(door.LocalScreenBytes().find("Command error: -SOPHIE"), std::string::npos);
}

TEST(TelnetSession, WithoutTheSwitchOrOnAPseudoTerminalNoTelnetCommandIsSent) {
  for (const LineKind line : {LineKind::kTelnetSocket, LineKind::kStdioPty}) {
    const bool socket = line == LineKind::kTelnetSocket;
    SCOPED_TRACE(socket ? "socket without -S" : "pty with -S");
    const ScratchDir dir;
    WriteBoard(dir, NumberedItems(2));
    DoorProcess door(
        BoardDoor(dir, line, socket ? std::vector<std::string>{"-P3"}
                                    : std::vector<std::string>{"-P0", "-S"}));
    ASSERT_TRUE(Converse(door, Side::kCaller,
                         {{"Set? ", "1\r"}, {"Choice? ", "G\r"}, {"Log off? ", "Y\r"}}));
    EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
    EXPECT_EQ(door.CallerBytes().find('\xff'), std::string::npos);
  }
}

}  // namespace
}  // namespace nelk

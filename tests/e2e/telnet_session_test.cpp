// A door served straight from a socket (-S): it opens the telnet session as a BBS would.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "harness/door_process.h"
#include "harness/printable_bytes.h"
#include "harness/test_board.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr auto kBound = 15s;
// WILL ECHO, WILL and DO SUPPRESS-GO-AHEAD, WILL and DO BINARY.
const std::string kOpening = "\xff\xfb\x01\xff\xfb\x03\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00"s;

TEST(TelnetSession, TheDoorOpensTheSessionAndServesAClientWhateverItAnswers) {
  struct Case {
    const char* name;
    std::string replies;  // the client's answers to the opening
  };
  const Case kCases[] = {
      {"agreeing", "\xff\xfd\x01\xff\xfd\x03\xff\xfb\x03\xff\xfd\x00\xff\xfb\x00"s},
      {"refusing binary", "\xff\xfd\x01\xff\xfd\x03\xff\xfb\x03\xff\xfe\x00\xff\xfc\x00"s},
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

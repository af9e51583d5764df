// NELK.LOG as several callers meet it: each call's lines carry its process id, a TCP caller's address.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_log.h"
#include "harness/door_process.h"
#include "harness/test_board.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;

constexpr auto kBound = 15s;
const Script kSetAndLogOff = {{"Set? ", "1\r"}, {"Choice? ", "G\r"}, {"Log off? ", "Y\r"}};

using Texts = std::vector<std::string>;

ParsedLog ReadLog(const ScratchDir& dir) {
  const ParsedLog log = ParseDoorLog(ReadDoorLog(dir.path()).value_or(""));
  EXPECT_EQ(log.error, "");
  return log;
}

// Two callers at once without a node, as under a socket unit: each line
// names its door's process, and every line has one; a call with -O names
// its node instead.
TEST(CallLogOrigin, CallsWithoutANodeAreToldApartByTheirProcessIds) {
  const ScratchDir dir;
  WriteBoard(dir, NumberedItems(2));
  DoorProcess anna(BoardDoor(dir, LineKind::kStdioPty, {"-P0", "-NANNA"}));
  DoorProcess bert(BoardDoor(dir, LineKind::kStdioPty, {"-P0", "-NBERT"}));
  ASSERT_TRUE(anna.ReadUntil(Side::kCaller, "Set? ", kBound));
  ASSERT_TRUE(bert.ReadUntil(Side::kCaller, "Set? ", kBound));
  for (DoorProcess* door : {&anna, &bert}) {
    ASSERT_TRUE(door->Send("1\r"));
    ASSERT_TRUE(Converse(*door, Side::kCaller, {{"Choice? ", "G\r"}, {"Log off? ", "Y\r"}}));
    EXPECT_EQ(door->WaitExit(kBound), Exited(0)) << door->Describe();
  }
  DoorProcess carl(BoardDoor(dir, LineKind::kStdioPty, {"-P0", "-NCARL", "-O2"}));
  ASSERT_TRUE(Converse(carl, Side::kCaller, kSetAndLogOff));
  EXPECT_EQ(carl.WaitExit(kBound), Exited(0)) << carl.Describe();

  std::map<std::optional<int>, Texts> byPid;
  for (const LogLine& line : ReadLog(dir).lines) byPid[line.pid].push_back(line.text);
  EXPECT_EQ(byPid.size(), 3u);
  EXPECT_EQ(byPid[anna.pid()], (Texts{"Online: ANNA", "MODE: ANSI / A", "* OFFLINE *"}));
  EXPECT_EQ(byPid[bert.pid()], (Texts{"Online: BERT", "MODE: ANSI / A", "* OFFLINE *"}));
  EXPECT_EQ(byPid[std::nullopt],
            (Texts{"Node 2: Online: CARL", "Node 2: MODE: ANSI / A", "Node 2: * OFFLINE *"}));
}

// A command error is logged as the switches are read: the pid is there too.
TEST(CallLogOrigin, TheLinesOfTheSwitchesCarryThePidToo) {
  const ScratchDir dir;
  WriteBoard(dir, NumberedItems(2));
  DoorProcess door(BoardDoor(dir, LineKind::kStdioPty, {"-P0", "-X", "-NANNA"}));
  ASSERT_TRUE(Converse(door, Side::kCaller, kSetAndLogOff));
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
  const ParsedLog log = ReadLog(dir);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.front().text, "Command error: -X");
  for (const LogLine& line : log.lines) EXPECT_EQ(line.pid, door.pid()) << line.text;
}

// The address follows the "Online: " line on a TCP socket, and only there.
TEST(CallLogOrigin, ATcpCallerIsLoggedWithItsAddressAndPort) {
  for (const LineKind line : {LineKind::kTelnetSocket, LineKind::kStdioPty}) {
    const bool socket = line == LineKind::kTelnetSocket;
    SCOPED_TRACE(socket ? "TCP socket" : "pseudo-terminal");
    const ScratchDir dir;
    WriteBoard(dir, NumberedItems(2));
    DoorProcess door(BoardDoor(dir, line, {socket ? "-P3" : "-P0", "-NANNA", "-O1"}));
    ASSERT_TRUE(Converse(door, Side::kCaller, kSetAndLogOff));
    EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
    Texts expected = {"Node 1: Online: ANNA", "Node 1: MODE: ANSI / A", "Node 1: * OFFLINE *"};
    if (socket) {
      ASSERT_NE(door.CallerPort(), 0);
      expected.insert(expected.begin() + 1,
                      "Node 1: From: 127.0.0.1 " + std::to_string(door.CallerPort()));
    }
    EXPECT_EQ(LogTexts(ReadLog(dir)), expected);
  }
}

}  // namespace
}  // namespace nelk

// Tests of the door's command line built from a drop file: the line, the name and the switches.
#include "launcher/door_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/switches.h"

namespace nelk {
namespace {

// A telnet caller on handle 5 with 45 minutes left in ANSI, of a drop file without a node.
DropFile Caller() {
  return {DropFormat::kDoor32, CommType::kTelnet, 5, "John Smith", "Johnny", 45, true,
          std::nullopt, std::nullopt};
}

TEST(ChooseDoorPort, GivesTheHandleOnlyWhenItIsTheCallersLine) {
  struct Case {
    const char* name;
    CommType comm;
    long handle;
    std::optional<int> lookup;  // what the descriptor lookup answers
    DoorPort port;
  };
  const Case kCases[] = {
      {"telnet socket", CommType::kTelnet, 5, 5, 5},
      {"serial port", CommType::kSerial, 7, 7, 7},
      {"a high handle moved lower", CommType::kTelnet, 300, 4, 4},
      {"handle 0", CommType::kTelnet, 0, 0, 0},
      {"handle -1", CommType::kTelnet, -1, 3, 0},
      {"not a socket or terminal", CommType::kTelnet, 5, std::nullopt, 0},
      {"serial port of a DOOR.SYS", CommType::kSerial, 0, std::nullopt, 0},
      {"local", CommType::kLocal, 5, 5, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DropFile drop = Caller();
    drop.comm = c.comm;
    drop.handle = c.handle;
    std::vector<long> asked;
    const DoorPort port = ChooseDoorPort(drop, [&](long handle) {
      asked.push_back(handle);
      return c.lookup;
    });
    EXPECT_EQ(port, c.port);
    // Only a positive handle of a call on a line is looked at.
    EXPECT_EQ(asked, (c.comm != CommType::kLocal && c.handle > 0 ? std::vector<long>{c.handle}
                                                                 : std::vector<long>{}));
  }
}

TEST(DoorUserName, IsTheAliasElseTheRealNameWithoutDashes) {
  struct Case {
    const char* realName;
    const char* alias;
    const char* name;
  };
  const Case kCases[] = {
      {"John Smith", "Johnny", "Johnny"},
      {"John Smith", "", "John Smith"},
      {"John Smith", "   ", "John Smith"},
      {"Jean-Luc Picard", "", "Jean Luc Picard"},
      {"", "-=Dark-Star=-", "=Dark Star="},
      {"", "", ""},
      {"-", "", ""},
      {"M\x81ller", "", "M\x81ller"},  // code-page bytes pass unchanged
  };
  for (const Case& c : kCases) {
    DropFile drop = Caller();
    drop.realName = c.realName;
    drop.alias = c.alias;
    EXPECT_EQ(DoorUserName(drop), c.name) << c.realName << " / " << c.alias;
  }
}

TEST(DoorArguments, GivesTheSwitchesInOrderAndTheFurtherOnesAfter) {
  struct Case {
    const char* name;
    DropFile drop;
    DoorPort port;
    std::vector<std::string> further;
    std::vector<std::string> arguments;
  };
  DropFile ascii = Caller();
  ascii.ansi = false;
  ascii.screenLength = 25;
  ascii.alias = "";
  ascii.minutesLeft = 0;
  ascii.node = 0;
  DropFile nameless = Caller();
  nameless.realName = nameless.alias = "";
  nameless.minutesLeft = -5;
  DropFile node = Caller();
  node.node = 3;
  const Case kCases[] = {
      {"socket", Caller(), 5, {}, {"-P5", "-NJohnny", "-T45", "-ANSI", "-W10"}},
      {"stdio, ASCII, screen length, node 0, no time left", ascii, 0, {"-B/srv/items", "-I"},
       {"-P0", "-NJohn Smith", "-T1", "-ASCII", "-L25", "-O0", "-W10", "-B/srv/items", "-I"}},
      {"local, no name", nameless, std::nullopt, {}, {"-T1", "-ANSI", "-W10"}},
      {"node 3, and a node of the sysop's after it", node, 5, {"-O9"},
       {"-P5", "-NJohnny", "-T45", "-ANSI", "-O3", "-W10", "-O9"}},
      {"the sysop's idle limit instead", node, 5, {"-K", "-W30"},
       {"-P5", "-NJohnny", "-T45", "-ANSI", "-O3", "-K", "-W30"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DoorArguments(c.drop, c.port, c.further), c.arguments);
  }
}

// The door reads its arguments joined by blanks: what the launcher builds must
// come back as the same switches, a further -N and -T overriding the drop
// file's by coming later.
TEST(DoorArguments, ReadBackByTheDoorAsMeant) {
  DropFile drop = Caller();
  drop.alias = "Jean-Luc";
  drop.screenLength = 30;
  drop.node = 12;
  const std::vector<std::string> arguments = DoorArguments(drop, 3, {"-NSysop", "-T5", "-K"});
  std::string commandLine;
  for (const std::string& a : arguments) commandLine += (commandLine.empty() ? "" : " ") + a;
  const std::vector<Switch> switches = ReadSwitches(commandLine);
  std::vector<std::pair<SwitchKind, std::string>> read;
  for (const Switch& s : switches) read.emplace_back(s.kind, s.text);
  const std::vector<std::pair<SwitchKind, std::string>> expected = {
      {SwitchKind::kPort, "P3"},      {SwitchKind::kUserName, "NJEAN LUC"},
      {SwitchKind::kTimeLimit, "T45"}, {SwitchKind::kAnsi, "ANSI"},
      {SwitchKind::kScreenLength, "L30"}, {SwitchKind::kNode, "O12"},
      {SwitchKind::kIdleLimit, "W10"},    {SwitchKind::kUserName, "NSYSOP"},
      {SwitchKind::kTimeLimit, "T5"},  {SwitchKind::kLocalMode, "K"},
  };
  EXPECT_EQ(read, expected);
}

// A -W anywhere in the further switches is the door's: a "-" and W in either
// case, also inside one argument that holds several switches.
TEST(HoldsIdleLimit, FindsAWhereTheDoorReadsOne) {
  struct Case {
    std::vector<std::string> further;
    bool holds;
  };
  const Case kCases[] = {
      {{}, false},
      {{"-K", "-B/srv/items"}, false},
      {{"-W5"}, true},
      {{"-w0"}, true},
      {{"-K -W30"}, true},
      {{"-NWILMA"}, false},  // a W inside a switch is none
      {{"W5"}, false},
  };
  for (const Case& c : kCases) {
    std::string shown;
    for (const std::string& s : c.further) shown += '"' + s + "\" ";
    EXPECT_EQ(HoldsIdleLimit(c.further), c.holds) << shown;
  }
}

}  // namespace
}  // namespace nelk

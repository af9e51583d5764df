// The switch parser: fields up to each "-", one-letter switches, numbers.
#include "door/switches.h"

#include <gtest/gtest.h>

namespace nelk {
namespace {

struct Expected {
  SwitchKind kind;
  std::string text;
  double number = 0;
};

struct Case {
  const char* commandLine;
  std::vector<Expected> switches;
};

const Case kCases[] = {
    {"", {}},
    {"-P1 -K", {{SwitchKind::kPort, "P1", 1}, {SwitchKind::kLocalMode, "K"}}},
    // A one-letter switch right before the next "-" has a field of one character.
    {"-I-K", {{SwitchKind::kLocalMode, "K"}}},
    {"-I -K", {{SwitchKind::kInitDriver, "I"}, {SwitchKind::kLocalMode, "K"}}},
    {"-NJOHN SMITH -P0", {{SwitchKind::kUserName, "NJOHN SMITH"}, {SwitchKind::kPort, "P0", 0}}},
    // The "-" inside a name starts a new switch: LUC is an -L without a number.
    {"-NJEAN-LUC", {{SwitchKind::kUserName, "NJEAN"}, {SwitchKind::kScreenLength, "LUC", 0}}},
    {"-L12.5", {{SwitchKind::kScreenLength, "L12.5", 12}}},
    {"-L13.5", {{SwitchKind::kScreenLength, "L13.5", 14}}},
    {"-l150", {{SwitchKind::kScreenLength, "L150", 150}}},
    {"-T0.5", {{SwitchKind::kTimeLimit, "T0.5", 30}}},
    {"-R30", {{SwitchKind::kTimeLimit, "R30", 1800}}},
    // The limit is whole seconds, the nearest to the minutes given.
    {"-T2.05", {{SwitchKind::kTimeLimit, "T2.05", 123}}},
    {"-T1.999", {{SwitchKind::kTimeLimit, "T1.999", 120}}},
    {"-T0.001", {{SwitchKind::kTimeLimit, "T0.001", 0}}},
    // The idle limit is read as the time limit is: whole seconds of the minutes.
    {"-W10 -w0.05 -W2.05 -W0", {{SwitchKind::kIdleLimit, "W10", 600},
                                {SwitchKind::kIdleLimit, "W0.05", 3},
                                {SwitchKind::kIdleLimit, "W2.05", 123},
                                {SwitchKind::kIdleLimit, "W0", 0}}},
    // The node: digits only, so no text is taken for node 0.
    {"-O3 -o 12 -O0 -O007", {{SwitchKind::kNode, "O3", 3}, {SwitchKind::kNode, "O 12", 12},
                             {SwitchKind::kNode, "O0", 0}, {SwitchKind::kNode, "O007", 7}}},
    {"-OX -O3X -O2.5 -O40000 -O99999999999", {{SwitchKind::kCommandError, "OX"},
                                              {SwitchKind::kCommandError, "O3X"},
                                              {SwitchKind::kCommandError, "O2.5"},
                                              {SwitchKind::kCommandError, "O40000"},
                                              {SwitchKind::kCommandError, "O99999999999"}}},
    // The first character is dropped whatever it is: P1 reads as the switch 1.
    {"P1", {{SwitchKind::kAnsi, "1"}}},
    {"  -ascii -1 -0", {{SwitchKind::kAscii, "ASCII"}, {SwitchKind::kAnsi, "1"},
                        {SwitchKind::kAscii, "0"}}},
    {"-ANS -ASC -ANSI", {{SwitchKind::kAnsi, "ANS"}, {SwitchKind::kAscii, "ASC"},
                         {SwitchKind::kAnsi, "ANSI"}}},
    {"-AX", {{SwitchKind::kModeError, "AX"}}},
    {"-X -1X", {{SwitchKind::kCommandError, "X"}, {SwitchKind::kCommandError, "1X"}}},
    {"-B", {{SwitchKind::kIndexDirectory, "B"}}},
    {"-S -P3", {{SwitchKind::kTelnetSession, "S"}, {SwitchKind::kPort, "P3", 3}}},
    // -S stands alone: the end of a name split at a "-" opens no telnet session.
    {"-NANNE-SOPHIE -s -S1", {{SwitchKind::kUserName, "NANNE"}, {SwitchKind::kCommandError, "SOPHIE"},
                              {SwitchKind::kTelnetSession, "S"}, {SwitchKind::kCommandError, "S1"}}},
    // -W takes a number and nothing else.
    {"-W -WX -W10X -W 10 -W.5 -W1.2.3 -W", {{SwitchKind::kCommandError, "W"},
                                            {SwitchKind::kCommandError, "WX"},
                                            {SwitchKind::kCommandError, "W10X"},
                                            {SwitchKind::kIdleLimit, "W 10", 600},
                                            {SwitchKind::kIdleLimit, "W.5", 30},
                                            {SwitchKind::kCommandError, "W1.2.3"},
                                            {SwitchKind::kCommandError, "W"}}},
    {"-O -O12X", {{SwitchKind::kCommandError, "O"}, {SwitchKind::kCommandError, "O12X"}}},
    // AUTO exactly asks the terminal; any other text is a number, 0 when none.
    {"-LAUTO -lauto -L AUTO -LAUTOX -LUC", {{SwitchKind::kScreenLengthAuto, "LAUTO"},
                                            {SwitchKind::kScreenLengthAuto, "LAUTO"},
                                            {SwitchKind::kScreenLength, "L AUTO", 0},
                                            {SwitchKind::kScreenLength, "LAUTOX", 0},
                                            {SwitchKind::kScreenLength, "LUC", 0}}},
    {"-CUTF8 -cauto -CCP437", {{SwitchKind::kCharset, "CUTF8"}, {SwitchKind::kCharset, "CAUTO"},
                               {SwitchKind::kCharset, "CCP437"}}},
    {"-CLATIN1 -C", {{SwitchKind::kCommandError, "CLATIN1"}, {SwitchKind::kCommandError, "C"}}},
    {"-HELP -? -Q", {{SwitchKind::kHelp, "HELP"}, {SwitchKind::kHelp, "?"},
                     {SwitchKind::kCommandError, "Q"}}},
    // Numbers that do not fit 16 bits are refused, not wrapped round.
    {"-P70000 -L40000 -P300", {{SwitchKind::kCommandError, "P70000"},
                               {SwitchKind::kCommandError, "L40000"},
                               {SwitchKind::kPort, "P300", 300}}},
    // A "-" always starts a switch, so a number after a letter is never negative.
    {"-L-5", {{SwitchKind::kCommandError, "5"}}},
    {"-P32767", {{SwitchKind::kPort, "P32767", 32767}}},
};

TEST(ReadSwitches, ReadsEachFieldAsTheDoorDoes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.commandLine);
    const std::vector<Switch> got = ReadSwitches(c.commandLine);
    ASSERT_EQ(c.switches.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(c.switches[i].kind, got[i].kind) << i;
      EXPECT_EQ(c.switches[i].text, got[i].text) << i;
      EXPECT_EQ(c.switches[i].number, got[i].number) << i;
    }
  }
}

TEST(ReadSwitches, ArgumentIsTheTextAfterTheLetter) {
  const std::vector<Switch> got = ReadSwitches("-B  C:\\DATA -NJohn  Smith   ");
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ("  C:\\DATA", got[0].argument);
  EXPECT_EQ("JOHN  SMITH", got[1].argument);
}

TEST(ReadSwitches, FieldOfBlanksIsACommandErrorNotACrash) {
  const std::vector<Switch> got = ReadSwitches("x  ");
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(SwitchKind::kCommandError, got[0].kind);
  EXPECT_EQ("", got[0].text);
}

}  // namespace
}  // namespace nelk

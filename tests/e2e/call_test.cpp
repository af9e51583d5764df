// Whole calls of the real door: from the loading screen to log-off, hang-ups, the time limit.
#include <csignal>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_log.h"
#include "harness/door_process.h"
#include "harness/printable_bytes.h"
#include "harness/terminal_settings.h"
#include "harness/test_board.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kBound = 15s;

const std::string kLoading =
    "\fLOADING NELK v5.0\n\r"
    "NELK - the text database door for bulletin-board systems\n\r"
    "Search, list and read the library of this board\n\n\r"
    "\rITEMS: 0\n\r";

// The text with every form feed replaced.
std::string WithFormFeedsAs(std::string text, std::string_view clear) {
  for (size_t ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', ff)) {
    text.replace(ff, 1, clear);
  }
  return text;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string PromptLines(const std::string& logOff, const std::string& keys) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 40; ++n) lines.push_back("P" + std::to_string(n));
  lines[19 - 1] = "Only";
  lines[20 - 1] = "minutes left";
  lines[21 - 1] = "Time is up";
  lines[37 - 1] = logOff;
  lines[38 - 1] = keys;
  return Lines(lines);
}

class CallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.WriteFile("LOGO.ANS", Lines({"12", "\x1b[1;36mLOGO\x1b[0m", "Set?"}));
    dir_.WriteFile("MENU_A.ANS", Lines({"SLORGHAFZ", "\x1b[1mMenu A\x1b[0m", "Choice?"}));
    dir_.WriteFile("MENU_A.ASC", Lines({"SLORGHAFZ", "Menu A", "Choice?"}));
    dir_.WriteFile("MENU_B.ANS", Lines({"SLORGHAFZ", "Menu B", "Wahl?"}));
    dir_.WriteFile("LINES_A.FIL", PromptLines("Log off?", "YN"));
    dir_.WriteFile("LINES_B.FIL", PromptLines("Abmelden?", "JN"));
    dir_.WriteFile("COLOR.FIL", "1;33 prompts\r\n");
    dir_.WriteFile("EXIT.ANS", Lines({"\x1b[1mBye\x1b[0m"}));
    dir_.WriteFile("BASE.FIL", "");
  }

  DoorOptions Options(LineKind line, std::vector<std::string> args) const {
    DoorOptions options;
    options.line = line;
    options.args = std::move(args);
    options.workDir = dir_.path();
    return options;
  }

  std::vector<std::string> Log() const {
    const ParsedLog log = ParseDoorLog(ReadDoorLog(dir_.path()).value_or(""));
    EXPECT_EQ("", log.error);
    return LogTexts(log);
  }
  // The log of the door's call, its caller's address checked and taken out.
  std::vector<std::string> Log(const DoorProcess& door) const {
    std::vector<std::string> log = Log();
    EXPECT_TRUE(TakeCallerAddress(log, door));
    return log;
  }

  // Answers each prompt with its keys, in order.
  static ::testing::AssertionResult Converse(
      DoorProcess& door, Side side, const std::vector<std::pair<std::string, std::string>>& steps) {
    for (const auto& [prompt, keys] : steps) {
      const ::testing::AssertionResult seen = door.ReadUntil(side, prompt, kBound);
      if (!seen) return seen;
      if (!door.Send(keys)) return ::testing::AssertionFailure() << "could not send " << keys;
    }
    return ::testing::AssertionSuccess();
  }

  ScratchDir dir_;
};

TEST_F(CallTest, WholeCallFromTheLoadingScreenToLogOffByteForByte) {
  for (const LineKind line : {LineKind::kStdioPty, LineKind::kTelnetSocket}) {
    SCOPED_TRACE(line == LineKind::kStdioPty ? "stdio" : "telnet");
    const ScratchDir dir;
    DoorOptions options = Options(line, {line == LineKind::kStdioPty ? "-P0" : "-P3",
                                         "-NJOHN", "-ANSI"});
    DoorProcess door(options);
    ASSERT_TRUE(Converse(door, Side::kCaller,
                         {{"Set? ", "2\r"}, {"Wahl? ", "g\r"}, {"Abmelden? ", "j\r"}}));
    ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
    // What the door sends, each form feed a new screen.
    const std::string sent = kLoading +
                             "\x1b[1;36mLOGO\x1b[0m\n\r"
                             "\r\x1b[KSet? 2"
                             "\fMenu B\n\r"
                             "\r\x1b[KWahl? g"
                             "\r\x1b[KAbmelden? j"
                             "\x1b[1mBye\x1b[0m\n\r";
    // An ANSI caller's screen is cleared by ESC [2J ESC [H, which every ANSI
    // terminal obeys. A terminal is asked at the end whether it has read all.
    const std::string asked = line == LineKind::kStdioPty ? "\x1b[6n" : "";
    EXPECT_EQ(Printable(WithFormFeedsAs(sent, "\x1b[2J\x1b[H") + asked),
              Printable(door.CallerBytes()));
    if (line == LineKind::kTelnetSocket) {
      // The sysop's console mirrors the call, a form feed shown as a cleared screen.
      EXPECT_EQ(Printable("\x1b[2J\x1b[H\x1b[?25h" + WithFormFeedsAs(sent, "\x1b[H\x1b[2J")),
                Printable(door.LocalScreenBytes()));
    }
    const std::vector<std::string> log = {"Online: JOHN", "MODE: ANSI / B", "* OFFLINE *"};
    EXPECT_EQ(log, Log(door));
    std::remove((dir_.path() + "/NELK.LOG").c_str());
  }
}

TEST_F(CallTest, LocalCallWithModeSwitchAndScreenLength) {
  DoorProcess door(Options(LineKind::kLocalPty, {}));
  ASSERT_TRUE(Converse(door, Side::kLocal,
                       {{"Set? ", "\r"},
                        {"Choice? ", "A\r"},   // to ASCII: the whole menu in the new mode
                        {"\x1b[2JMenu A\n\r\n\rChoice? ", "Z\r"},  // screen length
                        {"P36 ", "5\r"},
                        {"P36 ", "40\r"},
                        {"\n\rChoice? ", "G\r"},
                        {"Log off? ", "Y\r"}}));
  ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
  // No EXIT.ASC and an ASCII caller: the logged-off line.
  EXPECT_TRUE(door.ReadUntil(Side::kLocal,
                             std::string(20, '\n') + std::string(18, ' ') +
                                 "YOU HAVE NOW LOGGED OFF NELK v5.0\n\r",
                             kBound));
  const std::vector<std::string> log = {"Online: LOCAL ", "MODE: ANSI / A", "Mode: ASCII",
                                        "* OFFLINE *"};
  EXPECT_EQ(log, Log());
}

TEST_F(CallTest, TelnetEnterInAnyFormAndNegotiationNeverReachTheDoor) {
  DoorProcess door(Options(LineKind::kTelnetSocketNoTerminal, {"-P3", "-N SYSOP", "-ASC"}));
  // The caller's client answers the BBS's negotiation in the middle of typing.
  // (No LOGO.ASC: an ASCII caller gets no logo and set A.)
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       {{"Choice? ", "\xff\xfb\x01\xff\xfd\x03x\r\n"s},
                        {"Choice? ", "x\r\0"s},
                        {"Choice? ", "\xff\xfa\x18\x00xterm\xff\xf0G\r"s},
                        {"Log off? ", "y\r\n"s}}));
  ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
  // Only the echo of the typed keys came back: no telnet command, no 255.
  EXPECT_EQ(std::string::npos, door.CallerBytes().find('\xff'));
  EXPECT_NE(std::string::npos, door.CallerBytes().find("Choice? x\fMenu A\n\r\n\rChoice? x\f"));
  EXPECT_NE(std::string::npos, door.CallerBytes().find("Choice? G\n\rLog off? y"));
}

TEST_F(CallTest, HangUpAtTheMenuEndsTheCallWithinASecond) {
  for (const LineKind line : {LineKind::kStdioPty, LineKind::kTelnetSocket}) {
    SCOPED_TRACE(line == LineKind::kStdioPty ? "stdio" : "telnet");
    std::remove((dir_.path() + "/NELK.LOG").c_str());
    DoorProcess door(Options(line, {line == LineKind::kStdioPty ? "-P0" : "-P3", "-NX", "-ANS"}));
    ASSERT_TRUE(Converse(door, Side::kCaller, {{"Set? ", "1\r"}}));
    ASSERT_TRUE(door.ReadUntil(Side::kCaller, "Choice? ", kBound));
    const auto hungUp = Clock::now();
    door.HangUp();
    ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
    EXPECT_LT(Clock::now() - hungUp, 1500ms);
    const std::vector<std::string> log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("-- CARRIER DROPPED --", log.back());
    if (line == LineKind::kTelnetSocket) {
      EXPECT_TRUE(door.ReadUntil(Side::kLocal, "\x1b[2J-- CARRIER DROPPED --\n\r\r\n", kBound));
      const std::optional<termios>& before = door.InitialTerminalSettings(Side::kLocal);
      ASSERT_TRUE(before);
      EXPECT_TRUE(SameTerminalSettings(*before, *door.TerminalSettings(Side::kLocal)));
    }
  }
}

// A limit of 3 seconds: the time limit from the start, the idle limit from
// the start or the caller's last key. Either ends the call as a log-off does,
// with no question that a caller could answer with "stay".
TEST_F(CallTest, ShortTimeOrIdleLimitLogsTheCallerOff) {
  struct Case {
    const char* name;
    LineKind line;
    const char* limit;
    bool idle;          // the limit counts from the caller's last key, else from the start
    std::string bytes;  // what the caller sends at the menu 2 seconds after the set's key
    bool key;           // whether that is a key
  };
  const Case kCases[] = {
      {"time limit, a key after 2 seconds", LineKind::kStdioPty, "-T0.05", false, "x", true},
      {"idle limit, no key after the set's", LineKind::kStdioPty, "-W0.05", true, "", false},
      {"idle limit, a key after 2 seconds", LineKind::kStdioPty, "-W0.05", true, "x", true},
      // Telnet commands and option replies are no keys of the caller's.
      {"idle limit, telnet commands after 2 seconds", LineKind::kTelnetSocket, "-W0.05", true,
       "\xff\xf1\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::remove((dir_.path() + "/NELK.LOG").c_str());
    auto start = Clock::now();
    const char* port = c.line == LineKind::kStdioPty ? "-P0" : "-P3";
    DoorProcess door(Options(c.line, {port, "-NX", "-ANS", c.limit}));
    ASSERT_TRUE(Converse(door, Side::kCaller, {{"Set? ", "1\r"}}));
    if (c.idle) start = Clock::now();
    if (!c.bytes.empty()) {
      ASSERT_TRUE(door.ReadUntil(Side::kCaller, "Choice? ", kBound));
      door.Drain(2000ms);
      ASSERT_TRUE(door.Send(c.bytes));
      if (c.idle && c.key) start = Clock::now();
    }
    ASSERT_TRUE(door.ReadUntil(Side::kCaller, "\n\r\aTime is up", kBound));
    const auto timeUp = Clock::now();
    EXPECT_GT(timeUp - start, 2500ms);
    EXPECT_LT(timeUp - start, 5000ms);
    // The pause, then the exit screen and the end: no log-off question.
    ASSERT_TRUE(door.ReadUntil(Side::kCaller, "Bye", kBound));
    ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
    EXPECT_GT(Clock::now() - timeUp, 1500ms);
    EXPECT_EQ(std::string::npos, door.CallerBytes().find("Log off?"));
    EXPECT_EQ(std::vector<std::string>({"Online: X", "MODE: ANSI / A", "* OFFLINE *"}), Log(door));
  }
}

TEST_F(CallTest, Utf8ConsoleShowsTheCodePageWhileTheCallerGetsItsBytes) {
  dir_.WriteFile("LOGO.ANS", Lines({"1\x81", "\xc9\xcd\xbb Gr\x81\xe1" "e", "Set?"}));
  for (const char* lang : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(lang);
    std::remove((dir_.path() + "/NELK.LOG").c_str());
    DoorOptions options = Options(LineKind::kTelnetSocket, {"-P3", "-NX", "-ANS"});
    options.env = {{"LANG", lang}, {"LC_ALL", ""}, {"LC_CTYPE", ""}};
    DoorProcess door(options);
    ASSERT_TRUE(door.ReadUntil(Side::kCaller, "Set? ", kBound));
    EXPECT_NE(std::string::npos, door.CallerBytes().find("\xc9\xcd\xbb Gr\x81\xe1" "e"));
    const bool utf8 = std::string(lang) == "C.UTF-8";
    // A console that is no UTF-8 terminal gets no byte from 128 to 159: there
    // they may be 8-bit controls, so the u-umlaut (129) is not shown.
    ASSERT_TRUE(door.ReadUntil(Side::kLocal,
                               utf8 ? "\u2554\u2550\u2557 Gr\u00fc\u00dfe" : "\xc9\xcd\xbb Gr\xe1" "e",
                               kBound));
    // The sysop types the second set key at the console: u with diaeresis.
    ASSERT_TRUE(door.SendLocal(utf8 ? "\u00fc\r" : "\x81\r"));
    ASSERT_TRUE(door.ReadUntil(Side::kCaller, "Wahl? ", kBound));
    ASSERT_TRUE(door.Send("G\r"));
    ASSERT_TRUE(door.ReadUntil(Side::kCaller, "Abmelden? ", kBound));
    ASSERT_TRUE(door.Send("J\r"));
    ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
    EXPECT_EQ("MODE: ANSI / B", Log(door)[1]);
  }
}

TEST_F(CallTest, EndOfTheLocalKeyboardEndsTheCall) {
  DoorProcess door(Options(LineKind::kLocalPipes, {}));
  ASSERT_TRUE(door.ReadUntil(Side::kLocal, "Set? ", kBound));
  door.HangUp();
  ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
  EXPECT_EQ("-- LOCAL CONSOLE CLOSED --", Log().back());
}

TEST_F(CallTest, LocalKeyboardAlreadyAtItsEndEndsTheCallAtOnce) {
  // As `nelk -NX </dev/null`: the input has ended before the first question.
  DoorProcess door(Options(LineKind::kLocalPipes, {"-NX"}));
  door.HangUp();
  ASSERT_EQ(Exited(0), door.WaitExit(kBound)) << door.Describe();
  EXPECT_EQ("-- LOCAL CONSOLE CLOSED --", Log().back());
}

TEST_F(CallTest, TerminateSignalRestoresTheTerminalAndIsLogged) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    DoorProcess door(Options(LineKind::kLocalPty, {}));
    ASSERT_TRUE(door.ReadUntil(Side::kLocal, "Set? ", kBound));
    ASSERT_EQ(0, kill(door.pid(), sig));
    const std::optional<ExitStatus> end = door.WaitExit(kBound);
    ASSERT_TRUE(end);
    EXPECT_EQ(sig == SIGHUP ? Exited(0) : KilledBy(sig), *end);
    const std::optional<termios>& before = door.InitialTerminalSettings(Side::kLocal);
    ASSERT_TRUE(before);
    const std::optional<termios> after = door.TerminalSettings(Side::kLocal);
    ASSERT_TRUE(after);
    EXPECT_TRUE(SameTerminalSettings(*before, *after));
  }
  const std::vector<std::string> log = Log();
  std::vector<std::string> ends;
  for (const std::string& text : log) {
    if (text.rfind("--", 0) == 0) ends.push_back(text);
  }
  const std::vector<std::string> expected = {"-- ENDED BY SIGTERM --", "-- ENDED BY SIGINT --",
                                             "-- LOCAL CONSOLE CLOSED --"};
  EXPECT_EQ(expected, ends);
}

}  // namespace
}  // namespace nelk

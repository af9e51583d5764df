// The door's start-up, run for real: switches, help, driver check, terminals and log, as a BBS starts it.
#include <termios.h>

#include <chrono>
#include <ctime>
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

// A start-up that ends on its own ends within a tick or two; this bound only
// keeps a hanging door from hanging the tests.
constexpr auto kEndBound = 15s;

// Clear, home, cursor visible: the first bytes of every local screen.
const std::string kClearScreen = "\x1b[2J\x1b[H\x1b[?25h";

// The help screen, each text followed by the CR LF of the local print.
std::string HelpScreen() {
  // The help tests compare the whole screen byte for byte, so the order of these rows and the
  // spaces that pad them count as much as the words.
  const char* const kLines[] = {
      "-ANSI or -ANS or -1    Select ANSI screenmode",
      "-ASCII or -ASC or -0   Select ASCII screenmode",
      "-B<directory>          Searchpath file BASE.FIL",
      "-I                     Initiate fossildriver",
      "-K                     Keyboard (local) mode",
      "-L                     Set length of screen (10-99)",
      "-N<name>               Username",
      "-P<port#>              Select communication port",
      "-T or -R               Maximum logon time",
      "-C<charset>            Charset of the line: CP437, UTF8 or AUTO",
      "-W<minutes>            Maximum idle time",
      "-O<node#>              Node number in NELK.LOG",
      "-S                     Open the telnet session",
      "-LAUTO                 Ask the terminal for its screen size",
  };
  // The frame has bare line feeds and doubled carriage returns. They belong to the expected bytes
  // and must not be tidied into plain CR LF.
  std::string screen = "\n\n\r\r\nSwitches:\n\r\r\n";
  for (const char* line : kLines) screen += std::string(line) + "\r\n";
  return screen + "\n\n\r\r\n";
}

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// compare() cuts the count down to the length of the text, so a text shorter than the prefix
// compares unequal instead of being read past its end.
bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The operator files a call needs to reach its menu: set A with the log-off
// command on key G, the forty prompt lines and an empty index.
void WriteScreens(const ScratchDir& dir, const std::string& sub = "") {
  // Without a sub the files land in the scratch directory itself. With "home" every name becomes
  // "home/...", and the test that uses this makes the directory first.
  const std::string at = sub.empty() ? "" : sub + "/";
  dir.WriteFile(at + "MENU_A.ANS", "SLORGHAFZ\r\n\x1b[1mMenu\x1b[0m\r\nChoice?\r\n");
  dir.WriteFile(at + "MENU_A.ASC", "SLORGHAFZ\r\nMenu\r\nChoice?\r\n");
  std::string lines;
  for (int n = 1; n <= 40; ++n) {
    // Rows 37 and 38 hold the log-off question, whose text LogOff waits for, and its keys. The
    // other rows are fillers that carry their own number, so row 5 is "P5".
    lines += n == 37 ? "Log off?" : n == 38 ? "YN" : "P" + std::to_string(n);
    lines += "\r\n";
  }
  dir.WriteFile(at + "LINES_A.FIL", lines);
  dir.WriteFile(at + "BASE.FIL", "");
}

// The log lines of a call that started, reached the menu and logged off.
std::vector<std::string> CallLog(std::vector<std::string> startUp, const std::string& name,
                                 const std::string& mode) {
  // The list is a copy, so it can grow in place: start-up messages first, then the three lines of
  // the call. One message gives four lines, and an empty name still leaves "Online: " with its
  // trailing space.
  startUp.push_back("Online: " + name);
  startUp.push_back("MODE: " + mode + " / A");
  startUp.push_back("* OFFLINE *");
  return startUp;
}

// Logs off from the menu as the one at the keyboard of that side would.
::testing::AssertionResult LogOff(DoorProcess& door, Side side) {
  // Each prompt is awaited before its keys go out, so nothing is typed ahead of the door. The
  // second answer is a bare return. The exit is not awaited here; the tests call WaitExit
  // afterwards.
  for (const auto& [prompt, keys] : {std::pair{"Choice? ", "G\r"}, {"Log off? ", "\r"}}) {
    const ::testing::AssertionResult seen = door.ReadUntil(side, prompt, kEndBound);
    // The failed result is handed on as it is, so the assertion in the test shows what ReadUntil
    // had to say.
    if (!seen) return seen;
    if (!door.Send(keys)) return ::testing::AssertionFailure() << "could not type " << keys;
  }
  return ::testing::AssertionSuccess();
}

// Every test starts with a scratch directory of its own that already holds the operator files.
// Tests that run a table make a fresh directory for each case and point workDir at it, so that one
// case's log cannot show up in the next.
class DoorStartupTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteScreens(dir_); }

  DoorOptions Options(LineKind line, std::vector<std::string> args) const {
    DoorOptions options;
    options.line = line;
    options.args = std::move(args);
    options.workDir = dir_.path();
    // A fixed zone keeps the door's clock independent of the machine. The zone test replaces this
    // whole list, while the home directory test appends to it.
    options.env = {{"TZ", "UTC"}};
    return options;
  }

  // The texts of NELK.LOG in the directory (none when there is no log); a
  // line of the wrong form fails the test.
  static std::vector<std::string> LogTextsIn(const std::string& directory) {
    const std::optional<std::string> bytes = ReadDoorLog(directory);
    if (!bytes) return {};
    const ParsedLog log = ParseDoorLog(*bytes);
    // EXPECT and not ASSERT: the function returns a value, and a fatal assertion can only return
    // from a void one. The texts that were parsed are still returned, so the caller's comparison
    // runs too.
    EXPECT_EQ(log.error, "") << "NELK.LOG: \"" << Printable(*bytes) << "\"";
    return LogTexts(log);
  }

  ScratchDir dir_;
};

TEST_F(DoorStartupTest, HelpSwitchShowsTheSwitchesOnTheLocalScreenOnlyAndEnds) {
  struct Case {
    const char* name;
    LineKind line;
    std::vector<std::string> args;
    std::string before;  // local output of switches read before the help
    std::vector<std::string> log;
  };
  // Switches take effect from left to right and reading stops at the help. So "-X" before "-H"
  // leaves its message on the screen and in the log, and "-X" after it leaves neither.
  const Case kCases[] = {
      {"-H", LineKind::kLocalPty, {"-H"}, "", {}},
      {"-?", LineKind::kLocalPty, {"-?"}, "", {}},
      {"lower case", LineKind::kLocalPty, {"-h"}, "", {}},
      {"pipes", LineKind::kLocalPipes, {"-H"}, "", {}},
      {"after -K", LineKind::kLocalPty, {"-K", "-H"}, "Local mode\r\n", {}},
      {"after -X", LineKind::kLocalPty, {"-X", "-H"}, "Command error: -X\r\n",
       {"Command error: -X"}},
      {"switches after it are not read", LineKind::kLocalPty, {"-H", "-X"}, "", {}},
      {"caller on telnet", LineKind::kTelnetSocket, {"-P3", "-I", "-H"}, "", {}},
      {"-P after it", LineKind::kTelnetSocket, {"-H", "-P3"}, "", {}},
      // The stdio line is the controlling terminal: there is no console.
      {"caller on stdio", LineKind::kStdioPty, {"-P0", "-H"}, "", {}},
      {"caller on stdio, -P after it", LineKind::kStdioPty, {"-H", "-P0"}, "", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The directory stays empty, without the operator files: the help has to appear, and the door
    // has to end, with no menu to read.
    const ScratchDir dir;
    DoorOptions options = Options(c.line, c.args);
    options.workDir = dir.path();
    DoorProcess door(options);
    EXPECT_EQ(door.WaitExit(kEndBound), Exited(0)) << door.Describe();
    const bool console = c.line != LineKind::kStdioPty;
    // The whole output is compared, not searched, so anything printed before or after the help
    // fails. Printable is applied to both sides to keep the escape sequences legible in a failure.
    EXPECT_EQ(Printable(door.LocalScreenBytes()),
              console ? Printable(kClearScreen + c.before + HelpScreen()) : "");
    if (door.HasCaller()) {
      EXPECT_EQ(Printable(door.CallerBytes()), "");
    }
    // An absent log and an empty one both come back as an empty list, so the cases with no
    // expected lines accept either.
    EXPECT_EQ(LogTextsIn(dir.path()), c.log);
  }
}

TEST_F(DoorStartupTest, SwitchMessagesGoToTheLocalScreenAndTheLogAndTheDoorGoesOn) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> local;  // in this order, after the clear screen
    std::vector<std::string> log;
    // The default lets most rows leave the line out; only the rows for pipes name theirs.
    LineKind line = LineKind::kLocalPty;
  };
  // Screen and log are listed apart because they differ: "-K" is shown but not logged, and for
  // "-AX" only the log repeats the switch. "-xyz" is expected back in capitals.
  const Case kCases[] = {
      {{"-X"}, {"Command error: -X\r\n"}, {"Command error: -X"}},
      {{"-xyz"}, {"Command error: -XYZ\r\n"}, {"Command error: -XYZ"}},
      {{"-AX"},
       {"Command error -Axxxx\r\n"},
       {"ANSI/ASCII command error -Axxxx ( -AX)"}},
      {{"-K"}, {"Local mode\r\n"}, {}},
      {{"-X", "-K", "-Q9"},
       {"Command error: -X\r\n", "Local mode\r\n", "Command error: -Q9\r\n"},
       {"Command error: -X", "Command error: -Q9"}},
      {{"-K"}, {"Local mode\r\n"}, {}, LineKind::kLocalPipes},
      {{"-X"}, {"Command error: -X\r\n"}, {"Command error: -X"}, LineKind::kLocalPipes},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ScratchDir dir;
    WriteScreens(dir);
    DoorOptions options = Options(c.line, c.args);
    options.workDir = dir.path();
    DoorProcess door(options);
    // Without the first screen the rest of the case has nothing to go on, so this one is fatal. It
    // ends the whole test, not just this case.
    ASSERT_TRUE(door.ReadUntil(Side::kLocal, kClearScreen, kEndBound));
    for (const std::string& message : c.local) {
      EXPECT_TRUE(door.ReadUntil(Side::kLocal, message, kEndBound));
    }
    EXPECT_TRUE(LogOff(door, Side::kLocal));
    EXPECT_EQ(door.WaitExit(kEndBound), Exited(0)) << door.Describe();
    // ReadUntil only shows that the sequence came at some point; this check makes it the very
    // first output.
    EXPECT_TRUE(StartsWith(door.LocalScreenBytes(), kClearScreen)) << door.Describe();
    EXPECT_EQ(LogTextsIn(dir.path()), CallLog(c.log, "LOCAL ", "ANSI"));
  }
}

TEST_F(DoorStartupTest, CallerNeverSeesTheLocalMessages) {
  // Each of the three switches after -P0 causes a local message, so there is something that could
  // leak to the caller.
  DoorProcess door(Options(LineKind::kStdioPty, {"-P0", "-X", "-K", "-AX"}));
  EXPECT_TRUE(LogOff(door, Side::kCaller));
  EXPECT_EQ(door.WaitExit(kEndBound), Exited(0)) << door.Describe();
  // The last text is the clear-screen sequence without its leading ESC[2J, so a plain clear sent
  // to the caller does not count as a leak.
  for (const char* local : {"Command error", "Local mode", "\x1b[H\x1b[?25h"}) {
    EXPECT_FALSE(Contains(door.CallerBytes(), local))
        << local << " reached the caller: " << door.Describe();
  }
  // No caller file: the name stays empty and the mode becomes ASCII.
  EXPECT_EQ(LogTextsIn(dir_.path()),
            CallLog({"Command error: -X", "ANSI/ASCII command error -Axxxx ( -AX)"}, "",
                    "ASCII"));
}

TEST_F(DoorStartupTest, MissingDriverWithInitAbortsAtTheNextCarrierTest) {
  // Descriptor 9 or 7 is not open in the door: the line is missing.
  for (const auto& args : {std::vector<std::string>{"-P9", "-I"},
                           std::vector<std::string>{"-I", "-P7"}}) {
    // The two lists differ in the order of the switches as well as in the descriptor: -I must find
    // the line missing whether it stands before or after -P.
    SCOPED_TRACE(testing::PrintToString(args));
    const ScratchDir dir;
    DoorOptions options = Options(LineKind::kLocalPty, args);
    options.workDir = dir.path();
    DoorProcess door(options);
    // The reads follow the order of the output: clear screen, driver message, bell, carrier
    // notice. They are not fatal, so a missing step still lets the exit and the log be checked.
    EXPECT_TRUE(door.ReadUntil(Side::kLocal, kClearScreen, kEndBound));
    EXPECT_TRUE(door.ReadUntil(Side::kLocal, "NO FOSSIL DRIVER FOUND\r\n", kEndBound));
    EXPECT_TRUE(door.ReadUntil(Side::kLocal, "\x07", kEndBound));
    EXPECT_TRUE(door.ReadUntil(Side::kLocal, "\x1b[2J-- CARRIER DROPPED --\n\r\r\n", kEndBound));
    EXPECT_EQ(door.WaitExit(kEndBound), Exited(0)) << door.Describe();
    // The exact list also shows that no call began, as there is no "Online:" line. That is why
    // this directory needs no operator files.
    EXPECT_EQ(LogTextsIn(dir.path()),
              (std::vector<std::string>{"Program aborted: NO FOSSIL DRIVER FOUND",
                                        "-- CARRIER DROPPED --"}));
  }
}

// The counterpart of the test above: without -I the same missing line ends the call with the
// carrier notice alone, and neither the screen nor the log may mention the driver.
TEST_F(DoorStartupTest, MissingLineWithoutInitEndsAtTheFirstTickWithoutTheDriverMessage) {
  DoorProcess door(Options(LineKind::kLocalPty, {"-P9"}));
  EXPECT_TRUE(door.ReadUntil(Side::kLocal, "\x1b[2J-- CARRIER DROPPED --\n\r\r\n", kEndBound));
  EXPECT_EQ(door.WaitExit(kEndBound), Exited(0)) << door.Describe();
  EXPECT_TRUE(StartsWith(door.LocalScreenBytes(), kClearScreen)) << door.Describe();
  EXPECT_FALSE(Contains(door.LocalScreenBytes(), "NO FOSSIL")) << door.Describe();
  for (const std::string& text : LogTextsIn(dir_.path())) {
    EXPECT_FALSE(Contains(text, "Program aborted")) << text;
  }
}

TEST_F(DoorStartupTest, LiveLineEndsCleanlyAndRestoresEveryTerminal) {
  struct Case {
    const char* name;
    LineKind line;
    std::vector<std::string> args;
  };
  const Case kCases[] = {
      {"local, no switches", LineKind::kLocalPty, {}},
      {"local -K", LineKind::kLocalPty, {"-K"}},
      {"stdio", LineKind::kStdioPty, {"-P0"}},
      {"stdio -I", LineKind::kStdioPty, {"-P0", "-I"}},
      {"telnet -I", LineKind::kTelnetSocket, {"-P3", "-I"}},
      {"telnet, no terminal", LineKind::kTelnetSocketNoTerminal, {"-P3", "-I"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ScratchDir dir;
    WriteScreens(dir);
    DoorOptions options = Options(c.line, c.args);
    options.workDir = dir.path();
    DoorProcess door(options);
    // The keys have to come from the side that runs the call: the caller where the line has one,
    // otherwise the local keyboard.
    EXPECT_TRUE(LogOff(door, door.HasCaller() ? Side::kCaller : Side::kLocal));
    EXPECT_EQ(door.WaitExit(kEndBound), Exited(0)) << door.Describe();
    for (const Side side : {Side::kCaller, Side::kLocal}) {
      const std::optional<termios>& before = door.InitialTerminalSettings(side);
      // A side without settings from the start has no terminal to restore and is passed over.
      if (!before) continue;
      // Read only after WaitExit, so these are the settings the door left behind and not those it
      // used during the call.
      const std::optional<termios> after = door.TerminalSettings(side);
      ASSERT_TRUE(after);
      EXPECT_TRUE(SameTerminalSettings(*before, *after))
          << (side == Side::kCaller ? "caller's terminal" : "local terminal");
    }
    // The door sends no telnet command (and no byte 255 at all), and the
    // local screen's bytes stay off the line.
    EXPECT_FALSE(Contains(door.CallerBytes(), "\xff")) << door.Describe();
    EXPECT_FALSE(Contains(door.CallerBytes(), "\x1b[H\x1b[?25h")) << door.Describe();
    EXPECT_FALSE(Contains(door.LocalScreenBytes(), "NO FOSSIL")) << door.Describe();
    for (const std::string& text : LogTextsIn(dir.path())) {
      EXPECT_FALSE(Contains(text, "Program aborted")) << text;
    }
  }
}

TEST_F(DoorStartupTest, WithoutAnyTerminalTheLocalOutputIsDropped) {
  // -X and -K both print locally, but this line kind has no terminal for it. The message of -X
  // must still reach the log.
  DoorProcess door(Options(LineKind::kTelnetSocketNoTerminal, {"-P3", "-X", "-K"}));
  EXPECT_TRUE(LogOff(door, Side::kCaller));
  EXPECT_EQ(door.WaitExit(kEndBound), Exited(0)) << door.Describe();
  EXPECT_EQ(Printable(door.LocalScreenBytes()), "");
  EXPECT_FALSE(Contains(door.CallerBytes(), "Command error")) << door.Describe();
  std::vector<std::string> log = LogTextsIn(dir_.path());
  // This has to come before the comparison: the log is handed over to be changed, and CallLog has
  // no line for the caller's address.
  EXPECT_TRUE(TakeCallerAddress(log, door));
  EXPECT_EQ(log, CallLog({"Command error: -X"}, "", "ASCII"));
}

// A home directory that cannot be entered leaves the door where it started,
// and standard error says which and why.
TEST_F(DoorStartupTest, NelkVariableNamesTheDirectoryOfTheLog) {
  using Text = std::string (*)(const std::string& root);
  // Value and diagnostics are functions because they contain the scratch directory's path, which
  // is known only once the case runs. inHome tells which of the two directories must receive the
  // log.
  struct Case {
    const char* name;
    Text value;
    bool inHome;
    Text diagnostics;
  };
  const Text kNothing = [](const std::string&) { return std::string(); };
  const Case kCases[] = {
      {"absolute path", [](const std::string& root) { return root + "/home"; }, true, kNothing},
      {"other case", [](const std::string& root) { return root + "/HOME"; }, true, kNothing},
      {"backslashes",
       [](const std::string& root) {
         // Turns the slashes of the path round as well, so a root of /tmp/x gives \tmp\x\home.
         std::string dos = root + "\\home";
         for (char& c : dos) c = c == '/' ? '\\' : c;
         return dos;
       },
       true, kNothing},
      {"drive letter", [](const std::string&) { return std::string("D:\\home"); }, true,
       kNothing},
      {"missing directory", [](const std::string& root) { return root + "/nowhere"; }, false,
       [](const std::string& root) {
         return "nelk: " + root + "/nowhere: No such file or directory\n";
       }},
      {"a file", [](const std::string& root) { return root + "/home/menu_a.ans"; }, false,
       [](const std::string& root) {
         // The variable spells the file in lower case, yet the message is expected to show the
         // name as it is on disk.
         return "nelk: " + root + "/home/MENU_A.ANS: Not a directory\n";
       }},
      {"missing drive directory", [](const std::string&) { return std::string("D:\\gone"); },
       false,
       [](const std::string& root) { return "nelk: " + root + "/gone: No such file or directory\n"; }},
      {"empty", [](const std::string&) { return std::string(); }, false, kNothing},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ScratchDir dir;
    const std::string home = dir.MakeDir("home");
    const std::string start = dir.MakeDir("start");
    // Both directories get the operator files, so the call reaches its menu and can be logged off
    // wherever the door ends up.
    WriteScreens(dir, "home");
    WriteScreens(dir, "start");
    DoorOptions options = Options(LineKind::kLocalPty, {"-X"});
    options.workDir = start;
    options.env.emplace_back("NELK", c.value(dir.path()));
    // Gives the drive letter cases their meaning: with D: set to the scratch directory, D:\home is
    // its "home" and D:\gone is a directory that does not exist.
    options.env.emplace_back("NELK_DRIVE_D", dir.path());
    DoorProcess door(options);
    EXPECT_TRUE(LogOff(door, Side::kLocal));
    EXPECT_EQ(door.WaitExit(kEndBound), Exited(0)) << door.Describe();
    const std::vector<std::string> logged = CallLog({"Command error: -X"}, "LOCAL ", "ANSI");
    const std::vector<std::string> none;
    // Both places are checked, so a log in the wrong directory, or in both, fails as surely as a
    // missing one.
    EXPECT_EQ(LogTextsIn(home), c.inHome ? logged : none);
    EXPECT_EQ(LogTextsIn(start), c.inHome ? none : logged);
    EXPECT_EQ(Printable(door.DiagnosticBytes()), Printable(c.diagnostics(dir.path())));
  }
}

TEST_F(DoorStartupTest, LogLineCarriesTheLocalTimeOfTheDoorsZone) {
  // Five and a half hours ahead of UTC: neither UTC nor a whole-hour shift passes.
  constexpr long kZoneOffset = 5 * 3600 + 30 * 60;
  DoorOptions options = Options(LineKind::kLocalPty, {"-X"});
  // In a POSIX zone string the sign is reversed: -5:30 means ahead of UTC, which matches the
  // positive kZoneOffset.
  options.env = {{"TZ", "NLK-5:30"}};
  // Taken before the door starts, with its partner taken after the door has ended, so the stamp in
  // the log must lie between the two.
  const std::time_t before = std::time(nullptr);
  DoorProcess door(options);
  EXPECT_TRUE(LogOff(door, Side::kLocal));
  EXPECT_EQ(door.WaitExit(kEndBound), Exited(0)) << door.Describe();
  const std::time_t after = std::time(nullptr);

  const ParsedLog log = ParseDoorLog(ReadDoorLog(dir_.path()).value_or(""));
  ASSERT_EQ(log.error, "");
  ASSERT_GE(log.lines.size(), 1u);
  const LogLine& line = log.lines[0];
  EXPECT_EQ(line.text, "Command error: -X");
  std::tm stamp{};
  // std::tm counts years from 1900 and months from 0, while the log line holds them as written.
  stamp.tm_year = line.year - 1900;
  stamp.tm_mon = line.month - 1;
  stamp.tm_mday = line.day;
  stamp.tm_hour = line.hour;
  stamp.tm_min = line.minute;
  stamp.tm_sec = line.second;
  // timegm reads the fields as if they were UTC, so the offset has to come off. A line stamped
  // 17:30 gives 17:30 UTC, less 5:30 is 12:00 UTC, the real moment of writing.
  const long written = static_cast<long>(::timegm(&stamp)) - kZoneOffset;
  // One second of slack on either side allows for clocks that are cut to whole seconds.
  EXPECT_GE(written, static_cast<long>(before) - 1);
  EXPECT_LE(written, static_cast<long>(after) + 1);
}

TEST_F(DoorStartupTest, LogLinesAreAppendedAfterTheEarlierOnes) {
  const std::string earlier = "01-02-1990 / 03:04:05 earlier\r\n";
  dir_.WriteFile("NELK.LOG", earlier);
  // The two runs share one directory, and the first has ended before the second starts, so the log
  // grows in a known order.
  for (const char* sw : {"-X", "-Q"}) {
    DoorProcess door(Options(LineKind::kLocalPty, {sw}));
    EXPECT_TRUE(LogOff(door, Side::kLocal));
    EXPECT_EQ(door.WaitExit(kEndBound), Exited(0)) << door.Describe();
  }
  // Compares the raw bytes, since the texts checked below leave out the date and time of the
  // earlier line.
  EXPECT_TRUE(StartsWith(dir_.ReadFile("NELK.LOG").value_or(""), earlier));
  std::vector<std::string> expected = {"earlier"};
  // Adds four texts for each run, so with the earlier line nine are expected.
  for (const char* sw : {"X", "Q"}) {
    for (const std::string& text : CallLog({std::string("Command error: -") + sw}, "LOCAL ", "ANSI")) {
      expected.push_back(text);
    }
  }
  EXPECT_EQ(LogTextsIn(dir_.path()), expected);
}

}  // namespace
}  // namespace nelk

// Start-up: switches acted on, home directory, help screen, driver check.
#include "door/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "door/display_mode.h"
#include "door/door_exit.h"
#include "door/exit_door.h"
#include "fakes/door_run.h"
#include "fakes/fake_call.h"

namespace nelk {
namespace {

using testing::FakeCall;

// Runs start-up with a menu and prompt lines in place; returns the exit
// status when it ended the door, -1 otherwise.
int RunStartUp(FakeCall& fake, std::string_view commandLine, const char* nelk = nullptr,
               const std::string& home = "") {
  // The files must lie where the door looks once it has changed to its home directory:
  // "Doors/Texts" becomes the prefix "Doors/Texts/", and without a home they go to the root of the
  // scratch directory.
  const std::string dir = home.empty() ? "" : home + "/";
  fake.dir.Write(dir + "MENU_A.ASC", testing::TextFile({"SLO", "Menu", "Choice?"}));
  fake.dir.Write(dir + "LINES_A.FIL", testing::TextFile(testing::PromptLines()));
  fake.dir.Write(dir + "BASE.FIL", "");
  try {
    // StartUp either returns, which gives -1 below, or ends the door by throwing DoorExit. Any
    // other exception passes through and fails the test.
    StartUp(fake.call, fake.Host(), commandLine, nelk);
  } catch (const DoorExit& end) {
    return end.status;
  }
  return -1;
}

TEST(StartUp, EmptyCommandLineIsLocalModeWithoutWatchdogOrDriver) {
  FakeCall fake;
  EXPECT_EQ(-1, RunStartUp(fake, ""));
  EXPECT_EQ(kLocalPort, fake.call.state.port);
  // This -1 means that no port was opened; it has nothing to do with the -1 of RunStartUp.
  EXPECT_EQ(-1, fake.openedPort());
  EXPECT_FALSE(fake.call.watchdog.running);
  EXPECT_EQ("ANS", fake.call.state.displayMode);  // settled by the caller-file step
  // A find that gives 0 means the screen begins with this text, so nothing may be shown before the
  // two clearings and the loading text.
  EXPECT_EQ(0u, fake.console->screen().find("\x1b[2J\x1b[H\x1b[?25h\x1b[H\x1b[2JLOADING"));
}

// -CAUTO asks the caller's terminal once, before the loading screen; the
// line then speaks the charset chosen.
TEST(StartUp, TheCharsetSwitchSettlesTheLinesForm) {
  struct Case {
    const char* commandLine;
    std::optional<int> column;  // the terminal's answer
    int questions;
    LineCharset charset;
    std::vector<std::string> charsetLog;
  };
  // The question returns to column 1, sends the three bytes E2 94 80 and asks for the cursor. Read
  // as UTF-8 they are one character, which leaves the cursor in column 2; read as CP437 they are
  // three, which leaves it in column 4. Without an answer the line stays CP437.
  const Case kCases[] = {
      {"-P1 -ASC -CAUTO", 2, 1, LineCharset::kUtf8, {"Charset: UTF-8"}},
      {"-P1 -ASC -CAUTO", 4, 1, LineCharset::kCp437, {"Charset: CP437"}},
      {"-P1 -ASC -CAUTO", std::nullopt, 1, LineCharset::kCp437, {"Charset: CP437"}},
      {"-P1 -ASC -CUTF8", 2, 0, LineCharset::kUtf8, {}},
      {"-P1 -ASC", 2, 0, LineCharset::kCp437, {}},
      {"-ASC -CAUTO", 2, 0, LineCharset::kCp437, {}},  // local mode: nobody to ask
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.commandLine + std::string(" answered ") +
                 (c.column ? std::to_string(*c.column) : "not"));
    FakeCall fake;
    // Only the column decides here; the row 5 is a filler. Without a column no answer is set up,
    // which stands for a terminal that stays silent.
    if (c.column) fake.line->AnswerCursorReports({{5, *c.column}});
    EXPECT_EQ(-1, RunStartUp(fake, c.commandLine));
    EXPECT_EQ(c.questions, fake.line->cursorQuestions());
    EXPECT_EQ(c.charset, fake.line->form().charset);
    EXPECT_FALSE(fake.line->form().ansiClear);
    std::vector<std::string> charsetLog;
    for (const std::string& text : fake.LogTexts()) {
      // rfind with position 0 tests only the start of the text, so this keeps the lines beginning
      // with "Charset: " and leaves the other log lines out of the comparison.
      if (text.rfind("Charset: ", 0) == 0) charsetLog.push_back(text);
    }
    EXPECT_EQ(c.charsetLog, charsetLog);
    if (c.questions > 0) {
      // Asked before the loading screen, and blanked again; never shown locally.
      EXPECT_EQ(0u, fake.line->sent().find("\r\xe2\x94\x80\x1b[6n\r   \r\fLOADING"));
      EXPECT_EQ(std::string::npos, fake.console->screen().find("\x1b[6n"));
    }
  }
}

// The page length: -L<n> when given; else with -S the client's window size;
// else with -LAUTO the terminal's answer to a move to the far corner, asked
// with the charset question in one text; else 24.
TEST(StartUp, TheScreenSizeComesFromTheSwitchesTheClientOrTheTerminal) {
  // The literals are split after \x1b because a hex escape takes in every hex digit that follows:
  // "\x1b7" would be read as one character. ESC 7 saves the cursor and ESC 8 restores it, so the
  // move to 999;999, which a terminal stops at its last row and column, leaves the caller's cursor
  // where it was.
  const std::string kSize = "\x1b" "7\x1b[999;999H\x1b[6n\x1b" "8";
  const std::string kCharset = "\r\xe2\x94\x80\x1b[6n";
  struct Case {
    const char* commandLine;
    // The two sizes are written in opposite orders: an answer is row, then column, so {40, 100} is
    // 40 rows of 100 columns, while WindowSize{90, 35} is 90 columns and 35 rows.
    std::vector<CursorPosition> answers;  // the terminal's
    std::optional<WindowSize> reported;   // the telnet client's, at once
    // A text that carries both the charset and the size question counts as one.
    int questions;
    std::string asked;                    // sent before the loading screen
    int length;
    int width;
    std::vector<std::string> log;  // the "Screen: " and "Charset: " lines
  };
  // Rows pass from 10 to 998. A refused row count drops the width too: {9, 100} gives 24 by 80,
  // although {40, 100} keeps its 100 columns. A refused column count leaves the rows alone: {998,
  // 19} gives 998 by 80. A number after -L sets the length only, so -S -L30 with a reported 90 by
  // 35 gives 30 rows of 90 columns.
  const Case kCases[] = {
      {"-P1 -ASC -LAUTO", {{40, 100}}, {}, 1, kSize, 40, 100, {"Screen: 40 rows, 100 columns"}},
      {"-P1 -ASC -LAUTO", {}, {}, 1, kSize, 24, 80, {"Screen: 24 rows, 80 columns"}},
      // A terminal that ignores the move: its answer is no size.
      {"-P1 -ASC -LAUTO", {{1, 1}}, {}, 1, kSize, 24, 80, {"Screen: 24 rows, 80 columns"}},
      {"-P1 -ASC -LAUTO", {{999, 999}}, {}, 1, kSize, 24, 80, {"Screen: 24 rows, 80 columns"}},
      {"-P1 -ASC -LAUTO", {{9, 100}}, {}, 1, kSize, 24, 80, {"Screen: 24 rows, 80 columns"}},
      {"-P1 -ASC -LAUTO", {{998, 19}}, {}, 1, kSize, 998, 80, {"Screen: 998 rows, 80 columns"}},
      {"-P1 -ASC -LAUTO", {{10, 998}}, {}, 1, kSize, 10, 998, {"Screen: 10 rows, 998 columns"}},
      // Both questions in one text, their answers in order.
      {"-P1 -ASC -CAUTO -LAUTO", {{5, 2}, {50, 132}}, {}, 1, kCharset + kSize + "\r   \r", 50, 132,
       {"Charset: UTF-8", "Screen: 50 rows, 132 columns"}},
      {"-P1 -ASC -LAUTO -CAUTO", {}, {}, 1, kCharset + kSize + "\r   \r", 24, 80,
       {"Charset: CP437", "Screen: 24 rows, 80 columns"}},
      // The last -L counts.
      {"-P1 -ASC -LAUTO -L30", {{40, 100}}, {}, 0, "", 30, 80, {}},
      {"-P1 -ASC -L30 -LAUTO", {{40, 100}}, {}, 1, kSize, 40, 100, {"Screen: 40 rows, 100 columns"}},
      // The client's report comes first: the terminal is not asked then.
      {"-P1 -ASC -S -LAUTO", {{40, 100}}, WindowSize{90, 35}, 0, "", 35, 90, {}},
      {"-P1 -ASC -S -LAUTO", {{40, 100}}, {}, 1, kSize, 40, 100, {"Screen: 40 rows, 100 columns"}},
      {"-P1 -ASC -S", {}, WindowSize{90, 35}, 0, "", 35, 90, {}},
      {"-P1 -ASC -S -L30", {}, WindowSize{90, 35}, 0, "", 30, 90, {}},
      // Without -S a report is not the door's to take; in local mode nobody is asked.
      {"-P1 -ASC", {}, WindowSize{90, 35}, 0, "", 24, 80, {}},
      {"-ASC -LAUTO", {{40, 100}}, {}, 0, "", 24, 80, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.commandLine) + ", " + std::to_string(c.answers.size()) +
                 " answers" + (c.reported ? ", reported" : ""));
    FakeCall fake;
    fake.line->AnswerCursorReports(c.answers);
    // The report is in place before StartUp runs, so it is there as soon as the door looks for it.
    if (c.reported) fake.line->ReportWindowSize(*c.reported);
    EXPECT_EQ(-1, RunStartUp(fake, c.commandLine));
    EXPECT_EQ(c.questions, fake.line->cursorQuestions());
    // In local mode no port is opened and there is no sent text to compare. Otherwise the line
    // must begin with the question and go straight on to the loading screen; an empty question
    // means that nothing comes before the form feed.
    if (fake.openedPort() != -1) {
      EXPECT_EQ(0u, fake.line->sent().find(c.asked + "\fLOADING"));
    }
    EXPECT_EQ(c.length, fake.call.state.screenLength);
    EXPECT_EQ(c.width, fake.call.state.screenWidth);
    std::vector<std::string> log;
    for (const std::string& text : fake.LogTexts()) {
      if (text.rfind("Screen: ", 0) == 0 || text.rfind("Charset: ", 0) == 0) log.push_back(text);
    }
    EXPECT_EQ(c.log, log);
  }
}

TEST(StartUp, TheDisplayModeGivesTheLineItsWayOfClearingTheScreen) {
  FakeCall fake;
  EXPECT_EQ(-1, RunStartUp(fake, "-P1 -ANSI -CUTF8"));
  EXPECT_TRUE(fake.line->form().ansiClear);
  EXPECT_EQ(LineCharset::kUtf8, fake.line->form().charset);
  // The toggle goes from ANSI to ASCII and must change only the way of clearing; a charset lost
  // here would garble the rest of the call.
  ToggleDisplayMode(fake.call);
  EXPECT_FALSE(fake.line->form().ansiClear);
  EXPECT_EQ(LineCharset::kUtf8, fake.line->form().charset);
}

TEST(StartUp, SwitchesFillTheCallState) {
  FakeCall fake;
  fake.dir.Write("Data/base.fil", "");
  // The minutes become seconds: -T30 is 30 * 60 = 1800 and -W2.5 is 2.5 * 60 = 150. -L5 is too
  // short a screen and gives the default 24. The name keeps its blank because a field runs up to
  // the next "-", and the blanks before the directory are dropped.
  EXPECT_EQ(-1, RunStartUp(fake, "-NJOHN SMITH -P0 -L5 -T30 -W2.5 -ASC -B  data"));
  const CallState& state = fake.call.state;
  EXPECT_EQ(0, state.port);
  EXPECT_EQ(0, fake.openedPort());
  EXPECT_EQ("JOHN SMITH", state.userName);
  EXPECT_EQ(24, state.screenLength);
  EXPECT_DOUBLE_EQ(1800, state.timeLeft);
  EXPECT_DOUBLE_EQ(150, state.idleLimit);
  // Without -O the node is empty rather than 0, since -O0 is a valid node number.
  EXPECT_EQ(std::nullopt, state.node);
  EXPECT_EQ("ASC", state.displayMode);
  EXPECT_EQ("\n\r", state.promptStart);
  EXPECT_EQ("DATA\\", state.indexDirectory);
  EXPECT_EQ("DATA\\BASE.FIL", state.indexPath);
  EXPECT_TRUE(fake.call.watchdog.running);
  EXPECT_TRUE(fake.line->flowControl());
}

TEST(StartUp, LaterSwitchesOverrideEarlierOnes) {
  FakeCall fake;
  // 12.5 lies halfway between two whole numbers and goes to the even one, 12. The 150 before it
  // leaves no trace, and the start of the prompt follows the last mode switch, ANS.
  RunStartUp(fake, "-ASC -ANS -L150 -L12.5 -B");
  EXPECT_EQ("ANS", fake.call.state.displayMode);
  EXPECT_EQ("\r\x1b[K", fake.call.state.promptStart);
  EXPECT_EQ(12, fake.call.state.screenLength);
  // A bare -B gives an empty directory, to which the backslash is still added, so the index path
  // starts at the root.
  EXPECT_EQ("\\", fake.call.state.indexDirectory);
  EXPECT_EQ("\\BASE.FIL", fake.call.state.indexPath);
}

// The last -O names the node in every log line, also in those of the
// switches before it; without -O the lines are as they always were.
TEST(StartUp, TheNodeTagsEveryLogLineOfTheCall) {
  struct Case {
    const char* commandLine;
    std::string tag;
  };
  const Case kCases[] = {
      {"-X -P1 -O7 -NANNA -ASC -O3", "Node 3: "},
      {"-O12 -X -P1 -NANNA -ASC", "Node 12: "},
      {"-X -P1 -NANNA -ASC", ""},
      {"-X -P1 -OX -NANNA -ASC", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.commandLine);
    FakeCall fake;
    EXPECT_EQ(-1, RunStartUp(fake, c.commandLine));
    const std::vector<std::string> texts = fake.LogTexts();
    // front() and back() below need a text that exists. Three is the least a case gives: the
    // command error, the "Online: " line and the "MODE: " line.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(c.tag + "Command error: -X", texts.front());
    EXPECT_EQ(c.tag + "MODE: ASCII / A", texts.back());
    for (const std::string& text : texts) {
      // With an empty tag this holds for any text, so the next check is the one that counts there:
      // it wants "Node " in a line exactly when the case has a tag.
      EXPECT_EQ(0u, text.rfind(c.tag, 0)) << text;
      EXPECT_EQ(c.tag.empty(), text.find("Node ") == std::string::npos) << text;
    }
  }
}

TEST(StartUp, NameWithDashBecomesTwoSwitches) {
  FakeCall fake;
  // The name splits into -NJEAN and -LUC. The second is an -L without a number, read as 0; it
  // comes after -L30 and so replaces it, and 0 is no usable length, which gives 24.
  RunStartUp(fake, "-L30 -NJEAN-LUC");
  EXPECT_EQ("JEAN", fake.call.state.userName);
  EXPECT_EQ(24, fake.call.state.screenLength);
}

TEST(StartUp, CommandErrorsGoToTheLocalScreenAndTheLogAndStartUpGoesOn) {
  FakeCall fake;
  EXPECT_EQ(-1, RunStartUp(fake, "-X -AX -P1 -K -P70000"));
  // Neither later switch takes port 1 back: -K shows "Local mode" and leaves the port as it is,
  // and 70000 does not fit 16 bits and is refused instead of wrapping round to 4464.
  EXPECT_EQ(1, fake.call.state.port);
  const std::string& screen = fake.console->screen();
  EXPECT_NE(std::string::npos, screen.find("Command error: -X\r\n"));
  EXPECT_NE(std::string::npos, screen.find("Command error -Axxxx\r\n"));
  EXPECT_NE(std::string::npos, screen.find("Local mode\r\n"));
  EXPECT_NE(std::string::npos, screen.find("Command error: -P70000\r\n"));
  const std::vector<std::string> expected = {"Command error: -X",
                                             "ANSI/ASCII command error -Axxxx ( -AX)",
                                             "Command error: -P70000", "Online: ",
                                             "MODE: ASCII / A"};
  EXPECT_EQ(expected, fake.LogTexts());
}

// Only -S alone opens the telnet session; the SOPHIE of a name split at its
// "-" is a command error.
TEST(StartUp, OnlyTheSwitchSAloneOpensTheTelnetSession) {
  const struct {
    const char* commandLine;
    int sessions;
    std::vector<std::string> log;
  } kCases[] = {
      {"-P1 -ASC -NANNE-SOPHIE", 0, {"Command error: -SOPHIE", "Online: ANNE", "MODE: ASCII / A"}},
      {"-P1 -ASC -NANNE -S", 1, {"Online: ANNE", "MODE: ASCII / A"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.commandLine);
    FakeCall fake;
    EXPECT_EQ(-1, RunStartUp(fake, c.commandLine));
    EXPECT_EQ(c.sessions, fake.line->sessionsOpened());
    // The whole log is compared, so this also shows that opening the session writes no line of its
    // own.
    EXPECT_EQ(c.log, fake.LogTexts());
  }
}

TEST(StartUp, HelpShowsTheSwitchesLocallyAndEndsWithoutLogOrDriver) {
  FakeCall fake;
  // The -X after -H leaves no command error, neither on the screen nor in the log, both of which
  // are compared whole below.
  EXPECT_EQ(kExitNormal, RunStartUp(fake, "-P1 -I -H -X"));
  // The line is the caller's: the screen goes to the sysop's console alone.
  EXPECT_EQ(1, fake.openedPort());
  EXPECT_EQ("", fake.line->sent());
  const std::string expected =
      "\x1b[2J\x1b[H\x1b[?25h"
      "\n\n\r\r\n"
      "Switches:\n\r\r\n"
      "-ANSI or -ANS or -1    Select ANSI screenmode\r\n"
      "-ASCII or -ASC or -0   Select ASCII screenmode\r\n"
      "-B<directory>          Searchpath file BASE.FIL\r\n"
      "-I                     Initiate fossildriver\r\n"
      "-K                     Keyboard (local) mode\r\n"
      "-L                     Set length of screen (10-99)\r\n"
      "-N<name>               Username\r\n"
      "-P<port#>              Select communication port\r\n"
      "-T or -R               Maximum logon time\r\n"
      "-C<charset>            Charset of the line: CP437, UTF8 or AUTO\r\n"
      "-W<minutes>            Maximum idle time\r\n"
      "-O<node#>              Node number in NELK.LOG\r\n"
      "-S                     Open the telnet session\r\n"
      "-LAUTO                 Ask the terminal for its screen size\r\n"
      "\n\n\r\r\n";
  // The whole screen must match, so a switch added to the help, or a changed blank in it, has to
  // be changed in the expected text too.
  EXPECT_EQ(expected, fake.console->screen());
  EXPECT_TRUE(fake.LogTexts().empty());
}

TEST(StartUp, InitDriverWithoutPortDoesNothing) {
  FakeCall fake;
  // Revision 0 stands for a missing driver, which ends the door when a port is chosen. Here
  // start-up goes on, so without a port the revision does not matter.
  fake.line->SetRevision(0);
  EXPECT_EQ(-1, RunStartUp(fake, "-I"));
  EXPECT_EQ(-1, fake.openedPort());
}

TEST(StartUp, WrongDriverRevisionEndsAfterToneAndPause) {
  FakeCall fake;
  fake.line->SetRevision(6);
  // -I comes before -P0 and the check still takes place, so the order of the two switches does not
  // matter; the next test has them the other way round.
  EXPECT_EQ(kExitFatal, RunStartUp(fake, "-I -P0"));
  EXPECT_NE(std::string::npos, fake.console->screen().find("NO FOSSIL DRIVER FOUND\r\n\a"));
  EXPECT_EQ(std::vector<std::string>{"Program aborted: NO FOSSIL DRIVER FOUND"},
            fake.LogTexts());
  // The pause lasts its three seconds; the watchdog's ticks run meanwhile.
  EXPECT_DOUBLE_EQ(3.0, fake.clock.waited());
  // The door ended before flow control was switched on, which a start-up that succeeds on a port
  // does.
  EXPECT_FALSE(fake.line->flowControl());
}

TEST(StartUp, MissingDriverEndsThroughTheCarrierTestOfThePausesTick) {
  FakeCall fake;
  fake.line->SetRevision(0);
  // The carrier is already gone when the pause begins, so a watchdog tick ends the door before the
  // pause does. That is why the status is kExitNormal and not the kExitFatal of the test above,
  // and why the log has the driver message first and the carrier message second.
  fake.line->DropCarrierAfter(0);
  EXPECT_EQ(kExitNormal, RunStartUp(fake, "-P9 -I"));
  const std::vector<std::string> expected = {"Program aborted: NO FOSSIL DRIVER FOUND",
                                             "-- CARRIER DROPPED --"};
  EXPECT_EQ(expected, fake.LogTexts());
  EXPECT_NE(std::string::npos,
            fake.console->screen().find("\x1b[2J-- CARRIER DROPPED --\n\r\r\n"));
  EXPECT_TRUE(fake.line->deinitialised());
}

TEST(StartUp, NelkNamesTheHomeDirectoryAndTheLogIsWrittenThere) {
  FakeCall fake;
  std::filesystem::create_directories(fake.dir.path() + "/Doors/Texts");
  // The working directory belongs to the whole process and StartUp changes it, so the starting
  // point has to be noted first.
  const std::string start = std::filesystem::current_path().string();
  // NELK is given in DOS form and in another case than the directory on disk; the last argument is
  // the host's spelling, used to put the files there. The bad switch -X makes sure of a line in
  // the log.
  RunStartUp(fake, "-X", "doors\\TEXTS", "Doors/Texts");
  EXPECT_EQ(fake.dir.path() + "/Doors/Texts", std::filesystem::current_path().string());
  EXPECT_NE("", fake.dir.Read("Doors/Texts/NELK.LOG"));
  EXPECT_EQ("", fake.dir.Read("NELK.LOG"));
  ASSERT_TRUE(fake.call.state.homeDirectory.has_value());
  EXPECT_EQ("C:", fake.call.state.homeDrive);
  // ExitDoor goes back to where the door started.
  try {
    // ExitDoor ends by throwing DoorExit, which must be caught for the check after it to run.
    // Going back also matters to later tests in the same process, which would otherwise start in
    // this test's scratch directory.
    ExitDoor(fake.call);
  } catch (const DoorExit&) {
  }
  EXPECT_EQ(start, std::filesystem::current_path().string());
}

TEST(StartUp, WithoutNelkTheDoorStaysWhereItStarted) {
  FakeCall fake;
  const std::string start = std::filesystem::current_path().string();
  RunStartUp(fake, "", "");
  EXPECT_FALSE(fake.call.state.homeDirectory.has_value());
  EXPECT_EQ(start, std::filesystem::current_path().string());
}

}  // namespace
}  // namespace nelk

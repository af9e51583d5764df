// Tests of the launcher's own command line: the drop file, --connect, --help and the door's switches.
#include "launcher/launcher_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/launcher_error.h"

namespace nelk {
namespace {

// Feeds argument lists to ReadLauncherCommandLine and compares the whole parsed line, or the text
// of the LauncherError where the list must be refused. The launcher's options are read only in
// front of the drop file; what follows goes to the door unread and in its order. The rows are
// independent of each other.
TEST(ReadLauncherCommandLine, SplitsItsOwnOptionsFromTheDoorsSwitches) {
  struct Case {
    std::vector<std::string> arguments;
    // Filled in this order: help asked for, port, drop file, switches for the door.
    LauncherCommandLine line;
  };
  // --help counts as the launcher's own only when it stands alone; followed by -K it is taken as
  // the name of the drop file.
  const Case kCases[] = {
      {{"DOOR32.SYS"}, {false, std::nullopt, "DOOR32.SYS", {}}},
      {{"/bbs/door.sys", "-K", "-NSysop"},
       {false, std::nullopt, "/bbs/door.sys", {"-K", "-NSysop"}}},
      {{"--connect", "5000", "door32.sys", "-I"}, {false, 5000, "door32.sys", {"-I"}}},
      {{"--help"}, {true, std::nullopt, "", {}}},
      // After the drop file everything is the door's, --help and --connect too.
      {{"DOOR32.SYS", "--help", "--connect"},
       {false, std::nullopt, "DOOR32.SYS", {"--help", "--connect"}}},
      {{"--help", "-K"}, {false, std::nullopt, "--help", {"-K"}}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ReadLauncherCommandLine(c.arguments), c.line) << testing::PrintToString(c.arguments);
  }
}

TEST(ReadLauncherCommandLine, RefusesAMissingDropFileOrPort) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // "50x" is refused whole, not read as 50. The ESC byte comes back as the four characters \x1B,
  // so printing the message cannot steer the terminal.
  const Case kCases[] = {
      {{}, "no drop file given (see nelkdrop --help)"},
      {{"--connect", "5000"}, "no drop file given (see nelkdrop --help)"},
      {{"--connect"}, "--connect needs a port"},
      {{"--connect", "0", "DOOR32.SYS"}, "--connect needs a port from 1 to 65535, not \"0\""},
      {{"--connect", "65536", "DOOR32.SYS"},
       "--connect needs a port from 1 to 65535, not \"65536\""},
      {{"--connect", "50x", "DOOR32.SYS"}, "--connect needs a port from 1 to 65535, not \"50x\""},
      {{"--connect", "5\x1b[2J", "DOOR32.SYS"},
       "--connect needs a port from 1 to 65535, not \"5\\x1B[2J\""},
  };
  for (const Case& c : kCases) {
    try {
      ReadLauncherCommandLine(c.arguments);
      ADD_FAILURE() << "accepted " << testing::PrintToString(c.arguments);
    } catch (const LauncherError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace nelk

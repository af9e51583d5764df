// The launcher's own command line: [--connect PORT] DROPFILE [SWITCH...], and its usage text.
#include "launcher/launcher_command_line.h"

#include <charconv>

#include "launcher/launcher_error.h"
#include "launcher/message_text.h"

namespace nelk {
namespace {

// Turns the launcher's argument list into a LauncherCommandLine and holds the usage text. The
// reader walks the arguments once, left to right, with a single iterator: an optional port pair
// first, then the drop file, then whatever is left for the door. The port's text goes through
// PortNumber, which returns a number in range or throws. Failures leave as LauncherError, so a
// caller never receives a half-filled record. No state is kept between calls.
constexpr std::string_view kUsage =
    "Usage: nelkdrop [--connect PORT] DROPFILE [SWITCH...]\n"
    "       nelkdrop --help\n"
    "\n"
    "Starts the door nelk for the caller that DROPFILE describes, with the door's\n"
    "switches taken from it: -P (the caller's line), -N (the alias, or the real\n"
    "name when there is none; a \"-\" in it becomes a blank), -T (the minutes left,\n"
    "at least 1), -ANSI or -ASCII, -L (the screen length, where the drop file\n"
    "gives one) and -O (the node, where it gives one: named in every line of\n"
    "NELK.LOG); then -W10, an idle limit of 10 minutes, unless a SWITCH holds a\n"
    "-W. Each further SWITCH is passed on as it is, after those, and so\n"
    "overrides them (for example -N, -T, -L, -O, -W, -B, -K).\n"
    "\n"
    "DROPFILE is a DOOR32.SYS or a DOOR.SYS, told apart by its name in any case,\n"
    "else by its shape; it is found whatever the case of its letters. Lines end\n"
    "in CR LF or LF. The lines read:\n"
    "  DOOR32.SYS  1 comm type (0 local, 1 serial, 2 telnet), 2 comm handle,\n"
    "              6 real name, 7 alias, 9 minutes left,\n"
    "              10 emulation (0 ASCII, 1 ANSI, 2 and up read as ANSI),\n"
    "              11 node number (optional)\n"
    "  DOOR.SYS    1 port (COM0: a local call), 4 node number,\n"
    "              10 the caller's name,\n"
    "              18 seconds left (when 19 holds no number), 19 minutes left,\n"
    "              20 graphics (GR ANSI, NG or 7E ASCII), 21 screen length,\n"
    "              36 alias\n"
    "\n"
    "The caller's line: none for a local call (the door runs in local mode);\n"
    "-P<handle> when the handle is a socket or terminal open in nelkdrop;\n"
    "otherwise standard input and output, -P0 (always so for a DOOR.SYS call).\n"
    "\n"
    "  --connect PORT  connect to 127.0.0.1:PORT, where the BBS waits for its\n"
    "                  door, and give the door that connection as descriptor 3\n"
    "                  (-P3), whatever handle the drop file names\n"
    "  --help          show this text\n"
    "\n"
    "nelk is taken from nelkdrop's own directory, else from PATH, and replaces\n"
    "nelkdrop, so the exit status is the door's (0 a normal end of the call,\n"
    "1 a fatal one). nelkdrop exits with status 2 and a message on standard\n"
    "error when it cannot start the door: a drop file missing or malformed,\n"
    "no nelk to be found, a failed connection.\n";

// Accepts the whole text or nothing: from_chars skips no blanks and takes no "+", and it must stop
// exactly at the end. So "2323" gives 2323, while "2323x" stops early and " 2323" does not parse.
int PortNumber(const std::string& text) {
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // "-5" parses as an int and is turned away by the range test; a number too big for an int sets
  // error and leaves port at 0.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || port < 1 ||
      port > 65535) {
    // The text is quoted escaped, since an argument may hold control bytes.
    throw LauncherError("--connect needs a port from 1 to 65535, not \"" +
                        EscapeControlBytes(text) + "\"");
  }
  return port;
}

}  // namespace

// For --connect 2323 DOOR32.SYS -W5 the result is connectPort 2323, dropFile "DOOR32.SYS" and
// doorSwitches {"-W5"}. Options count only ahead of the drop file; a later "--connect" is passed
// on as a door switch.
LauncherCommandLine ReadLauncherCommandLine(const std::vector<std::string>& arguments) {
  LauncherCommandLine line;
  auto next = arguments.begin();
  if (next != arguments.end() && *next == "--help" && arguments.size() == 1) {
    line.help = true;
    return line;
  }
  if (next != arguments.end() && *next == "--connect") {
    // The step comes before the test, so next is known to be an argument when the following line
    // dereferences it.
    if (++next == arguments.end()) throw LauncherError("--connect needs a port");
    line.connectPort = PortNumber(*next++);
  }
  // Reached with next at the end both for an empty list and for a port with nothing after it.
  if (next == arguments.end()) throw LauncherError("no drop file given (see nelkdrop --help)");
  line.dropFile = *next++;
  // May be an empty range; the switches are copied in order and not checked here.
  line.doorSwitches.assign(next, arguments.end());
  return line;
}

// The view refers to a constant with static lifetime, so it stays valid after the call.
std::string_view LauncherUsage() { return kUsage; }

}  // namespace nelk

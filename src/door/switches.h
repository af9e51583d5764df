// The door's command-line switches, read as the door reads them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nelk {

/// What a switch asks for.
enum class SwitchKind {
  kAnsi,          // -ANSI, -ANS, -1
  kAscii,         // -ASCII, -ASC, -0
  kCharset,       // -C<charset>: CP437, UTF8 or AUTO
  kModeError,     // any other switch beginning with A
  kIndexDirectory,  // -B<directory>
  kHelp,          // -H, -?
  kInitDriver,    // -I
  kLocalMode,     // -K
  kScreenLength,  // -L<n>
  kScreenLengthAuto,  // -LAUTO: the caller's terminal is asked
  kUserName,      // -N<name>
  kPort,          // -P<n>
  kTimeLimit,     // -T<minutes>, -R<minutes>
  kIdleLimit,     // -W<minutes>
  kNode,          // -O<n>
  kTelnetSession, // -S alone: open the telnet session on a socket
  kCommandError,  // any other letter, a number that does not fit, a -S, -W or -O with other text
};

/// One switch: its text (letter included, trailing blanks removed), the text
/// after the letter, and its number where it takes one (-L and -P rounded,
/// -T, -R and -W in whole seconds, -O the node number).
struct Switch {
  SwitchKind kind;
  std::string text;
  std::string argument;
  double number = 0;
};

/// Reads the switches of a command line (the text after the program's name):
/// in capitals, leading blanks removed, the first character dropped (the "-"
/// of the first switch, whatever it is), then one switch up to each "-". A
/// switch whose field is one character or shorter is passed over, so a
/// one-letter switch must be followed by a blank or stand last.
std::vector<Switch> ReadSwitches(std::string_view commandLine);

}  // namespace nelk

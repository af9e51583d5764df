// The door's command-line switches, read as the door reads them.
#include "door/switches.h"

#include <cstdint>
#include <limits>

#include "shared/bytes.h"

namespace nelk {
namespace {

bool FitsSigned16(double value) {
  return value >= std::numeric_limits<int16_t>::min() &&
         value <= std::numeric_limits<int16_t>::max();
}

Switch DisplayModeSwitch(const std::string& text) {
  if (text == "ANS" || text == "ANSI" || text == "1") return {SwitchKind::kAnsi, text, "", 0};
  if (text == "ASC" || text == "ASCII" || text == "0") return {SwitchKind::kAscii, text, "", 0};
  return {SwitchKind::kModeError, text, "", 0};
}

// A -L or -P number; one that does not fit 16 bits is refused as a command
// error rather than wrapped round to some other port or length.
Switch WholeNumberSwitch(SwitchKind kind, const std::string& text, const std::string& argument) {
  const double number = RoundHalfEven(ReadNumber(argument));
  if (!FitsSigned16(number)) return {SwitchKind::kCommandError, text, argument, 0};
  return {kind, text, argument, number};
}

// -L<n> or -LAUTO: the word exactly; any other text is read as a number.
Switch ScreenLengthSwitch(const std::string& text, const std::string& argument) {
  if (argument == "AUTO") return {SwitchKind::kScreenLengthAuto, text, argument, 0};
  return WholeNumberSwitch(SwitchKind::kScreenLength, text, argument);
}

// True when the text, after leading blanks, is digits with at most one
// decimal point among or after them: 10, 2.5, .5, 3.
bool IsDecimalNumber(std::string_view text) {
  const std::string number = TrimLeft(text);
  const size_t point = number.find('.');
  const std::string digits =
      point == std::string::npos ? number : number.substr(0, point) + number.substr(point + 1);
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
}

// A -T, -R or -W limit in minutes, as whole seconds: the watchdog's tests for
// the warning and the end are exact, and a fraction such as 2.05 minutes
// (122.99999999999999 seconds in binary) would never meet them.
Switch MinutesSwitch(SwitchKind kind, const std::string& text, const std::string& argument) {
  return {kind, text, argument, RoundHalfEven(ReadNumber(argument) * 60.0)};
}

// -W<minutes>: the idle limit, a number only. A caller's name split at a "-"
// ("-NANNE-WILMA") must not pass for a limit of 0, none at all.
Switch IdleLimitSwitch(const std::string& text, const std::string& argument) {
  if (!IsDecimalNumber(argument)) return {SwitchKind::kCommandError, text, argument, 0};
  return MinutesSwitch(SwitchKind::kIdleLimit, text, argument);
}

// -S alone: the door opens a telnet session on its line. A longer text, such
// as the SOPHIE of "-NANNE-SOPHIE", is no such switch: sent to a BBS's
// telnet line, the opening would undo the BBS's own negotiation.
Switch TelnetSessionSwitch(const std::string& text) {
  return {text == "S" ? SwitchKind::kTelnetSession : SwitchKind::kCommandError, text,
          text.substr(1), 0};
}

// -O<n>: the node's number, digits only. Every log line of the call carries
// it, so a text that is no number is refused as a command error rather than
// read as node 0.
Switch NodeSwitch(const std::string& text, const std::string& argument) {
  const std::string digits = TrimLeft(argument);
  const bool number = !digits.empty() && digits.size() <= 5 &&
                      digits.find_first_not_of("0123456789") == std::string::npos;
  const double node = number ? ReadNumber(digits) : -1;
  if (!number || !FitsSigned16(node)) return {SwitchKind::kCommandError, text, argument, 0};
  return {SwitchKind::kNode, text, argument, node};
}

// -CCP437, -CUTF8 or -CAUTO; any other charset is a command error.
Switch CharsetSwitch(const std::string& text, const std::string& argument) {
  const bool known = argument == "CP437" || argument == "UTF8" || argument == "AUTO";
  return {known ? SwitchKind::kCharset : SwitchKind::kCommandError, text, argument, 0};
}

Switch Classify(const std::string& text) {
  if (text.empty()) return {SwitchKind::kCommandError, text, "", 0};  // a field of blanks
  const std::string argument = text.substr(1);
  switch (text[0]) {
    case 'A':
    case '0':
    case '1':
      if (text[0] == 'A' || text.size() == 1) return DisplayModeSwitch(text);
      break;
    case 'B': return {SwitchKind::kIndexDirectory, text, argument, 0};
    case 'C': return CharsetSwitch(text, argument);
    case 'H':
    case '?': return {SwitchKind::kHelp, text, argument, 0};
    case 'I': return {SwitchKind::kInitDriver, text, argument, 0};
    case 'K': return {SwitchKind::kLocalMode, text, argument, 0};
    case 'L': return ScreenLengthSwitch(text, argument);
    case 'N': return {SwitchKind::kUserName, text, argument, 0};
    case 'O': return NodeSwitch(text, argument);
    case 'P': return WholeNumberSwitch(SwitchKind::kPort, text, argument);
    case 'S': return TelnetSessionSwitch(text);
    case 'T':
    case 'R': return MinutesSwitch(SwitchKind::kTimeLimit, text, argument);
    case 'W': return IdleLimitSwitch(text, argument);
    default: break;
  }
  return {SwitchKind::kCommandError, text, argument, 0};
}

}  // namespace

std::vector<Switch> ReadSwitches(std::string_view commandLine) {
  std::string rest = TrimLeft(ToUpper(commandLine));
  if (!rest.empty()) rest.erase(0, 1);
  rest += ' ';
  std::vector<Switch> switches;
  while (!rest.empty()) {
    const std::string field = rest.substr(0, rest.find('-'));
    rest = TrimLeft(std::string_view(rest).substr(field.size()));
    if (!rest.empty()) rest.erase(0, 1);
    if (field.size() <= 1) continue;
    switches.push_back(Classify(TrimRight(field)));
  }
  return switches;
}

}  // namespace nelk

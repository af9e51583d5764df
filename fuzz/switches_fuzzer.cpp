// Fuzzes the door's switch parser: ReadSwitches over any command line.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/switches.h"
#include "fuzz_check.h"
#include "shared/command_line.h"

namespace {

using nelk::Switch;
using nelk::SwitchKind;
using nelk::fuzz::Expect;

// The kind a switch text stands for, from its first character.
bool KindFitsText(const Switch& s) {
  // front() needs a text of at least one character; CheckSwitch returns on an empty one before it
  // calls this.
  const char first = s.text.front();
  switch (s.kind) {
    case SwitchKind::kAnsi:
      return s.text == "ANS" || s.text == "ANSI" || s.text == "1";
    case SwitchKind::kAscii:
      return s.text == "ASC" || s.text == "ASCII" || s.text == "0";
    case SwitchKind::kModeError: return first == 'A';
    case SwitchKind::kCharset: return s.text == "CCP437" || s.text == "CUTF8" || s.text == "CAUTO";
    case SwitchKind::kIndexDirectory: return first == 'B';
    case SwitchKind::kHelp: return first == 'H' || first == '?';
    case SwitchKind::kInitDriver: return first == 'I';
    case SwitchKind::kLocalMode: return first == 'K';
    case SwitchKind::kScreenLength: return first == 'L';
    case SwitchKind::kScreenLengthAuto: return s.text == "LAUTO";
    case SwitchKind::kUserName: return first == 'N';
    case SwitchKind::kPort: return first == 'P';
    case SwitchKind::kTimeLimit: return first == 'T' || first == 'R';
    case SwitchKind::kIdleLimit: return first == 'W';
    case SwitchKind::kNode: return first == 'O';
    case SwitchKind::kTelnetSession: return s.text == "S";
    case SwitchKind::kCommandError: return true;
  }
  // With no default case, a kind the switch does not list ends here and fails the check.
  return false;
}

void CheckSwitch(const Switch& s) {
  // This has to come first, because the checks below call front() and back(), which are undefined
  // on an empty string.
  if (s.text.empty()) {
    // A first field of blanks only.
    Expect(s.kind == SwitchKind::kCommandError, "an empty switch is a command error");
    return;
  }
  Expect(s.text.find('-') == std::string::npos, "no switch text holds a '-'");
  Expect(s.text.back() != ' ', "a switch text has no trailing blank");
  // Only the letters a to z are tested; bytes above 127 pass whether char is signed or not.
  for (const char c : s.text) Expect(c < 'a' || c > 'z', "switch texts are in capitals");
  Expect(KindFitsText(s), "the kind of a switch fits its text");
  // The whole-number tests below would let infinity through, since rounding leaves it equal to
  // itself; for the limits, which have no range test, this is the only check that stops it.
  Expect(std::isfinite(s.number), "a switch's number is finite");
  if (s.kind == SwitchKind::kPort || s.kind == SwitchKind::kScreenLength) {
    // A whole number rounds to itself, while 2.5 becomes 2 and fails.
    Expect(s.number == std::nearbyint(s.number), "-P and -L numbers are whole");
    Expect(s.number >= -32768 && s.number <= 32767, "-P and -L numbers fit 16 bits");
  }
  if (s.kind == SwitchKind::kNode) {
    Expect(s.number == std::nearbyint(s.number), "a node is whole");
    Expect(s.number >= 0 && s.number <= 32767, "a node is from 0 to 32767");
  }
  if (s.kind == SwitchKind::kTimeLimit || s.kind == SwitchKind::kIdleLimit) {
    Expect(s.number == std::nearbyint(s.number), "a limit is whole seconds");
  }
  // With the text "T30" the argument must be "30". An empty argument is not compared, so it may go
  // with any text.
  if (!s.argument.empty()) {
    Expect(s.text.substr(1) == s.argument, "the argument is the text after the letter");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  // The input as one command line.
  const std::vector<Switch> switches = nelk::ReadSwitches(input);
  size_t dashes = 0;
  for (const char c : input) dashes += c == '-' ? 1 : 0;
  // Text before the first '-' can be a switch too: "A-B-C" has two dashes and at most three
  // switches.
  Expect(switches.size() <= dashes + 1, "at most one switch per '-'");
  for (const Switch& s : switches) CheckSwitch(s);

  // The input as arguments split at NUL bytes, joined as main joins them.
  std::vector<std::string> words = {"nelk"};
  // The <= gives a last word even when nothing is left: an empty input makes one empty word, and
  // "A", NUL, "B" makes "A" and "B", with from going 0, 2, 4.
  for (size_t from = 0; from <= input.size();) {
    // Without another NUL, find returns npos, the largest size_t, so min picks the input's end.
    const size_t nul = std::min(input.find('\0', from), input.size());
    words.push_back(input.substr(from, nul - from));
    from = nul + 1;
  }
  // The pointers lead into the strings of words, so they are taken only once words has stopped
  // growing; a reallocation would leave them dangling.
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  const std::string line = nelk::CommandLineText(static_cast<int>(argv.size()), argv.data());
  for (const Switch& s : nelk::ReadSwitches(line)) CheckSwitch(s);
  return 0;
}

// A terminal's settings as the harness sees them, and their comparison.
#include "harness/terminal_settings.h"

#include <sstream>
#include <string>

namespace nelk {
namespace {

// Reads a terminal's settings and compares two sets of them field by field. Each difference goes
// into one shared stream, and an empty stream at the end means that the two agree.
void CompareField(std::ostringstream& diff, const char* name, unsigned long expected,
                  unsigned long actual) {
  if (expected == actual) return;
  diff << " " << name << ": expected 0x" << std::hex << expected << ", got 0x" << actual
       << std::dec << ";";
}

}  // namespace

std::optional<termios> TerminalSettingsOf(int fd) {
  termios settings{};
  if (fd < 0 || ::tcgetattr(fd, &settings) != 0) return std::nullopt;
  return settings;
}

::testing::AssertionResult SameTerminalSettings(const termios& expected, const termios& actual) {
  std::ostringstream diff;
  CompareField(diff, "c_iflag", expected.c_iflag, actual.c_iflag);
  CompareField(diff, "c_oflag", expected.c_oflag, actual.c_oflag);
  CompareField(diff, "c_cflag", expected.c_cflag, actual.c_cflag);
  CompareField(diff, "c_lflag", expected.c_lflag, actual.c_lflag);
  for (int i = 0; i < NCCS; ++i) {
    const std::string name = "c_cc[" + std::to_string(i) + "]";
    // A first control character of 3 against 4 adds " c_cc[0]: expected 0x3, got 0x4;".
    CompareField(diff, name.c_str(), expected.c_cc[i], actual.c_cc[i]);
  }
  // The speeds go through the accessors because POSIX does not say where termios keeps them.
  CompareField(diff, "ispeed", cfgetispeed(&expected), cfgetispeed(&actual));
  CompareField(diff, "ospeed", cfgetospeed(&expected), cfgetospeed(&actual));
  if (diff.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "terminal settings differ:" << diff.str();
}

}  // namespace nelk

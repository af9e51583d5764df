// The command line as both programs read it: the text after the program's name.
#include "shared/command_line.h"

namespace nelk {

std::string CommandLineText(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace nelk

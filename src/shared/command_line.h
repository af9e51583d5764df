// The command line as both programs read it: the text after the program's name.
#pragma once

#include <string>

namespace nelk {

/// The text after the program's name: the arguments joined by single blanks.
std::string CommandLineText(int argc, const char* const* argv);

}  // namespace nelk

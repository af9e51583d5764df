// The command line as both programs read it: the arguments after the program's name.
#pragma once

#include <string>
#include <vector>

namespace nelk {

/// The text after the program's name: the arguments joined by single blanks.
std::string CommandLineText(int argc, const char* const* argv);

/// The arguments after the program's name, one by one.
std::vector<std::string> CommandLineArguments(int argc, const char* const* argv);

}  // namespace nelk

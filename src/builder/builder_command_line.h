// The builder's command line: help, or a build run of TXT or SDA items.
#pragma once

#include <string_view>

namespace nelk {

/// What the command line asks for.
enum class BuilderRequest {
  kHelp,      // "/HELP", "/?" or "?"
  kBuildTxt,  // anything else, also an empty line
  kBuildSda,  // "-SDA"
};

/// Reads the command line (the text after the program's name): trimmed of
/// blanks, a to z made capitals, then compared as a whole.
BuilderRequest ReadBuilderCommandLine(std::string_view commandLine);

}  // namespace nelk

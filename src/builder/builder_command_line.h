// The builder's command line: help, or a build run of TXT or SDA items, quiet or not, forced or not.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nelk {

/// What the command line asks for.
enum class BuilderRequest {
  kHelp,      // a help form: "/HELP", "/?", "?", "-h", "-?", "-help" or "--help"
  kBuildTxt,  // no "-SDA"
  kBuildSda,  // "-SDA"
};

/// The command line read argument by argument.
struct BuilderCommand {
  BuilderRequest request = BuilderRequest::kBuildTxt;
  bool quiet = false;                  // "-Q": only errors, the summary and "Done."
  bool force = false;                  // "-F": the new index written even where it would be kept
  std::optional<std::string> unknown;  // the first argument that is none of the above
};

/// The usage line shown with a usage error.
inline constexpr std::string_view kBuilderUsage = "usage: nelkkey [-SDA] [-Q] [-F] | -h";

/// Reads the arguments (the words after the program's name) one by one, each
/// trimmed of blanks and compared in capitals, in any order: "-SDA", "-Q",
/// "-F" or a help form. Any other argument, also an empty one, is returned as unknown;
/// a help form among the others asks for help.
BuilderCommand ReadBuilderCommandLine(const std::vector<std::string>& arguments);

/// The usage error for an unknown argument: what it was, then the usage line.
std::string UsageErrorText(std::string_view argument);

}  // namespace nelk

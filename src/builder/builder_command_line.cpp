// The builder's command line: help, or a build run of TXT or SDA items, quiet or not, forced or not.
#include "builder/builder_command_line.h"

#include <algorithm>

#include "shared/bytes.h"

namespace nelk {
namespace {

// Capitals only, as a word is compared after ToUpper: "-h" arrives here as "-H".
constexpr std::string_view kHelpForms[] = {"/HELP", "/?", "?", "-H", "-?", "-HELP", "--HELP"};

bool IsHelpForm(std::string_view word) {
  return std::find(std::begin(kHelpForms), std::end(kHelpForms), word) != std::end(kHelpForms);
}

}  // namespace

BuilderCommand ReadBuilderCommandLine(const std::vector<std::string>& arguments) {
  BuilderCommand command;
  bool help = false;
  for (const std::string& argument : arguments) {
    const std::string word = ToUpper(Trim(argument));
    if (word == "-SDA") {
      command.request = BuilderRequest::kBuildSda;
    } else if (word == "-Q") {
      command.quiet = true;
    } else if (word == "-F") {
      command.force = true;
    } else if (IsHelpForm(word)) {
      help = true;
    } else if (!command.unknown) {
      // Only the first unknown argument is kept, and as it was typed, not trimmed or in capitals,
      // so the usage error shows the user's own words.
      command.unknown = argument;
    }
  }
  // Set after the loop so that help wins in any order: "-H -SDA" and "-SDA -H" both give kHelp.
  // The other fields stay as read.
  if (help) command.request = BuilderRequest::kHelp;
  return command;
}

std::string UsageErrorText(std::string_view argument) {
  std::string text = "nelkkey: unknown argument \"";
  text.append(argument);
  text += "\"\n";
  text.append(kBuilderUsage);
  text += '\n';
  return text;
}

}  // namespace nelk

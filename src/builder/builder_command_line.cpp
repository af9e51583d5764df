// The builder's command line: help, or a build run of TXT or SDA items.
#include "builder/builder_command_line.h"

#include <string>

#include "shared/bytes.h"

namespace nelk {

BuilderRequest ReadBuilderCommandLine(std::string_view commandLine) {
  const std::string text = ToUpper(Trim(commandLine));
  if (text == "/HELP" || text == "/?" || text == "?") return BuilderRequest::kHelp;
  if (text == "-SDA") return BuilderRequest::kBuildSda;
  return BuilderRequest::kBuildTxt;
}

}  // namespace nelk

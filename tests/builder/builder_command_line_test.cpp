// Tests of the builder's command line: help, SDA and TXT runs, compared as a whole.
#include "builder/builder_command_line.h"

#include <gtest/gtest.h>

namespace nelk {
namespace {

TEST(BuilderCommandLineTest, ComparesTheWholeTrimmedLineInCapitals) {
  struct Case {
    const char* line;
    BuilderRequest request;
  };
  const Case kCases[] = {
      {"/HELP", BuilderRequest::kHelp},       {"  /help  ", BuilderRequest::kHelp},
      {"/?", BuilderRequest::kHelp},          {"?", BuilderRequest::kHelp},
      {"-SDA", BuilderRequest::kBuildSda},    {"-sda", BuilderRequest::kBuildSda},
      {" -Sda ", BuilderRequest::kBuildSda},  {"-SDA X", BuilderRequest::kBuildTxt},
      {"", BuilderRequest::kBuildTxt},        {"/H", BuilderRequest::kBuildTxt},
      {"\t-SDA", BuilderRequest::kBuildTxt},  // a tab is not a blank
      {"-TXT", BuilderRequest::kBuildTxt},    {"? /HELP", BuilderRequest::kBuildTxt},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ReadBuilderCommandLine(c.line), c.request) << '"' << c.line << '"';
  }
}

}  // namespace
}  // namespace nelk

// Tests of the builder's command line: each argument on its own, help forms, unknown arguments.
#include "builder/builder_command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace nelk {
namespace {

// Runs a table of argument lists through ReadBuilderCommandLine and compares the four results:
// request, quiet, force and the unknown argument. Each result is checked separately, because an
// unknown argument does not undo what the others set: "--help" with "typo" still asks for help and
// also reports "typo". The second test pins the text shown for such an argument.
TEST(BuilderCommandLineTest, ReadsEachArgumentTrimmedInCapitalsInAnyOrder) {
  struct Case {
    std::vector<std::string> arguments;
    BuilderRequest request;
    bool quiet;
    std::optional<std::string> unknown;
    // Rows that end before this field expect false, so just the rows with -F spell it out.
    bool force = false;
  };
  using R = BuilderRequest;
  const Case kCases[] = {
      {{}, R::kBuildTxt, false, std::nullopt},
      {{"/HELP"}, R::kHelp, false, std::nullopt},
      {{"  /help  "}, R::kHelp, false, std::nullopt},
      {{"/?"}, R::kHelp, false, std::nullopt},
      {{"?"}, R::kHelp, false, std::nullopt},
      {{"-h"}, R::kHelp, false, std::nullopt},
      {{"-H"}, R::kHelp, false, std::nullopt},
      {{"-?"}, R::kHelp, false, std::nullopt},
      {{"-help"}, R::kHelp, false, std::nullopt},
      {{"--help"}, R::kHelp, false, std::nullopt},
      {{"--HELP"}, R::kHelp, false, std::nullopt},
      {{"-SDA", "/?"}, R::kHelp, false, std::nullopt},
      {{"-SDA"}, R::kBuildSda, false, std::nullopt},
      {{"-sda"}, R::kBuildSda, false, std::nullopt},
      {{" -Sda "}, R::kBuildSda, false, std::nullopt},
      {{"-Q"}, R::kBuildTxt, true, std::nullopt},
      {{"-q", "-sda"}, R::kBuildSda, true, std::nullopt},
      {{"-SDA", "-Q"}, R::kBuildSda, true, std::nullopt},
      {{"-SDA", "extra"}, R::kBuildSda, false, "extra"},
      {{"-SDA extra"}, R::kBuildTxt, false, "-SDA extra"},
      {{""}, R::kBuildTxt, false, ""},
      {{"/H"}, R::kBuildTxt, false, "/H"},
      {{"\t-SDA"}, R::kBuildTxt, false, "\t-SDA"},  // a tab is not a blank
      {{"-TXT"}, R::kBuildTxt, false, "-TXT"},
      {{"-s"}, R::kBuildTxt, false, "-s"},
      {{"-Q", "typo", "other"}, R::kBuildTxt, true, "typo"},
      {{"--help", "typo"}, R::kHelp, false, "typo"},
      {{"-F"}, R::kBuildTxt, false, std::nullopt, true},
      {{" -f ", "-q", "-SDA"}, R::kBuildSda, true, std::nullopt, true},
      {{"-F", "-h"}, R::kHelp, false, std::nullopt, true},
      {{"-FORCE"}, R::kBuildTxt, false, "-FORCE"},
  };
  for (const Case& c : kCases) {
    const BuilderCommand command = ReadBuilderCommandLine(c.arguments);
    std::string shown;
    // The quotes keep argument borders and blanks visible in a failure: two arguments show as
    // "-SDA" "extra", the single one as "-SDA extra".
    for (const std::string& argument : c.arguments) shown += '"' + argument + "\" ";
    EXPECT_EQ(command.request, c.request) << shown;
    EXPECT_EQ(command.quiet, c.quiet) << shown;
    // Compared as optionals, so an empty argument, which counts as unknown, differs from no
    // unknown argument at all. With several unknown ones the first is kept: "typo", then "other"
    // gives "typo".
    EXPECT_EQ(command.unknown, c.unknown) << shown;
    EXPECT_EQ(command.force, c.force) << shown;
  }
}

TEST(BuilderCommandLineTest, TheUsageErrorNamesTheArgumentAndGivesTheUsage) {
  // The argument stands in quotes on its own line, and the usage line follows it.
  EXPECT_EQ(UsageErrorText("-x"),
            "nelkkey: unknown argument \"-x\"\nusage: nelkkey [-SDA] [-Q] [-F] | -h\n");
}

}  // namespace
}  // namespace nelk

// Tests of the command line: the arguments after the name, joined by blanks or one by one.
#include "shared/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelk {
namespace {

TEST(CommandLineTest, JoinsTheArgumentsWithSingleBlanks) {
  const char* const argv[] = {"nelkkey", "-SDA", "", "x y"};
  EXPECT_EQ(CommandLineText(4, argv), "-SDA  x y");
  EXPECT_EQ(CommandLineText(2, argv), "-SDA");
  EXPECT_EQ(CommandLineText(1, argv), "");
}

TEST(CommandLineTest, GivesTheArgumentsOneByOne) {
  const char* const argv[] = {"nelkkey", "-SDA", "", "x y"};
  EXPECT_EQ(CommandLineArguments(4, argv), (std::vector<std::string>{"-SDA", "", "x y"}));
  EXPECT_TRUE(CommandLineArguments(1, argv).empty());
}

}  // namespace
}  // namespace nelk

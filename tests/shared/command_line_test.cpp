// Tests of the command line text: the arguments after the program's name, joined by blanks.
#include "shared/command_line.h"

#include <gtest/gtest.h>

namespace nelk {
namespace {

TEST(CommandLineTest, JoinsTheArgumentsWithSingleBlanks) {
  const char* const argv[] = {"nelkkey", "-SDA", "", "x y"};
  EXPECT_EQ(CommandLineText(4, argv), "-SDA  x y");
  EXPECT_EQ(CommandLineText(2, argv), "-SDA");
  EXPECT_EQ(CommandLineText(1, argv), "");
}

}  // namespace
}  // namespace nelk

// A terminal's settings as the harness sees them, and their comparison.
#pragma once

#include <termios.h>

#include <optional>

#include <gtest/gtest.h>

namespace nelk {

/// The settings of the terminal behind fd. On a pseudo-terminal master they
/// are those of its slave, so the harness sees the modes the child set.
/// nullopt when fd is not a terminal (or is closed).
std::optional<termios> TerminalSettingsOf(int fd);

/// Success when the two agree in input, output, control and local modes,
/// control characters and speeds; otherwise a message naming each field that
/// differs with both values.
::testing::AssertionResult SameTerminalSettings(const termios& expected, const termios& actual);

}  // namespace nelk

// Standard error as the sysop's channel for what failed, kept off the caller's line.
#pragma once

#include <string_view>

namespace nelk {

/// True when descriptor fd is the caller's line whose input is descriptor
/// lineFd (-1: there is none), as OpenLine opens it: lineFd itself, and for
/// standard input open for reading only also standard output, where the
/// line's output then goes.
bool IsCallersLine(int fd, int lineFd);

/// Writes one line to standard error in one write that never waits, unless
/// standard error is the caller's line (IsCallersLine), where it would reach
/// the caller. On a terminal the line stands on a line of its own and ends
/// in CR LF, so that a console in raw mode shows it whole; elsewhere it ends
/// in LF. A write that fails or would wait is dropped: standard error is the
/// sysop's second channel, after the console and the log.
void WriteStandardErrorLine(std::string_view line, int lineFd);

}  // namespace nelk

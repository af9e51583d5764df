// Asking a caller's terminal at start-up: does it speak UTF-8 (-CAUTO), how large is its screen (-LAUTO).
#pragma once

#include "door/call.h"

namespace nelk {

/// How long the terminal has to answer the questions, all of them together.
inline constexpr double kTerminalAnswerSeconds = 1.0;

/// With a caller on a line, asks the caller's terminal what the switches
/// leave open, all questions in one text and their answers awaited together
/// within a second:
/// * -CAUTO: where a character of several UTF-8 bytes left its cursor. One
///   column on (the terminal counted one character) is UTF-8, anything else
///   or no answer CP437. The choice is logged ("Charset: UTF-8" or "Charset:
///   CP437") and the line takes it.
/// * -LAUTO, unless the telnet client reported its window size: where the
///   cursor lands after a move to row 999, column 999 (the cursor is put back
///   afterwards). A believable row is the page length, a believable column
///   the width; the size is logged ("Screen: 40 rows, 100 columns").
/// What the charset question left on the screen is blanked again. With
/// nothing to ask, or in local mode, does nothing.
void AskTerminal(Call& call);

}  // namespace nelk

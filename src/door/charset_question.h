// Asking a caller's terminal whether it speaks UTF-8 (-CAUTO).
#pragma once

#include "door/call.h"

namespace nelk {

/// How long the terminal has to answer the question.
inline constexpr double kCharsetAnswerSeconds = 1.0;

/// With -CAUTO and a caller on a line, asks the caller's terminal where a
/// character of several UTF-8 bytes left its cursor: one column on (the
/// terminal counted one character) is UTF-8, anything else or no answer
/// within a second is CP437. The question is blanked again, the choice is
/// logged ("Charset: UTF-8" or "Charset: CP437") and the line takes it.
/// Otherwise does nothing.
void SettleCharset(Call& call);

}  // namespace nelk

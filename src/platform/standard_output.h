// Standard output as a program's screen: whether it is a terminal, and writing to it.
#pragma once

#include <string_view>

namespace nelk {

/// True when standard output is a terminal.
bool StandardOutputIsTerminal();

/// Writes all the bytes to standard output at once. Output that cannot be
/// written (a closed pipe, a hung-up terminal) is dropped, and so is all
/// output after it: a screen nobody reads never stops the program.
void WriteStandardOutput(std::string_view bytes);

}  // namespace nelk

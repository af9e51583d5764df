// The real caller lines: stdio, an inherited descriptor, telnet on a TCP socket, a terminal.
#pragma once

#include <memory>

#include "platform/line.h"

namespace nelk {

/// Opens the line of port n as the door's -P switch names it: 0 is standard
/// input and output (output goes to descriptor 1 when 0 cannot be written),
/// 1 to 254 the descriptor of that number. A TCP socket is spoken to as
/// telnet, a terminal is put in raw mode (and restored when the line is
/// destroyed). A descriptor that is not open, or any other port number, gives
/// a missing line: InitDriver answers 0 and Carrier answers false.
std::unique_ptr<Line> OpenLine(int port);

}  // namespace nelk

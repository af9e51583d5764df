// What a caller's descriptor is: a telnet socket, a serial port, another terminal, a byte stream.
#pragma once

namespace nelk {

/// How a line speaks to its descriptor.
enum class LineKind {
  kStream,      // a pipe, a file, a unix domain socket: bytes as they are
  kTelnet,      // a TCP socket: telnet commands are taken out of the input
  kSerialPort,  // a terminal with modem lines: carrier is DCD
  kTerminal,    // a terminal without modem lines (a pseudo-terminal): carrier is the other end
};

/// The kind of an open descriptor. Anything that cannot be examined is a stream.
LineKind ClassifyDescriptor(int fd);

/// True when fd is a socket (writes to it use send() so that no SIGPIPE is raised).
bool IsSocket(int fd);

/// True when fd is a terminal (a serial port or a pseudo-terminal).
bool IsTerminal(int fd);

/// True when descriptors a and b are open on the same terminal, socket, pipe
/// (either end) or file: copies of one descriptor, or two openings of one
/// terminal. False when either is not open.
bool SameEndpoint(int a, int b);

}  // namespace nelk

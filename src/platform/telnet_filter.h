// The telnet receive engine: the caller's data bytes out of a telnet stream, without I/O.
#pragma once

#include <string>
#include <string_view>

namespace nelk {

/// Separates a caller's data from the telnet commands in what a TCP line
/// receives. Every command, option negotiation (WILL, WONT, DO, DONT) and
/// subnegotiation is consumed and never answered: the BBS negotiated the
/// session before handing the socket over, and answering the caller's replies
/// would undo its settings. IAC IAC is one data byte 255. A sequence split
/// across calls is carried over to the next call.
class TelnetFilter {
 public:
  /// The data bytes among raw, in order. Never fails: bytes that make no
  /// sense after IAC are dropped with it.
  std::string Feed(std::string_view raw);

 private:
  enum class State : unsigned char {
    kData,        // plain data
    kCommand,     // after IAC
    kOption,      // after IAC WILL, WONT, DO or DONT: the option byte
    kSub,         // inside IAC SB ... IAC SE
    kSubCommand,  // after IAC inside a subnegotiation
  };

  /// Takes one byte; true when it is a data byte.
  bool Step(unsigned char byte);
  /// Takes the byte after an IAC; true when it is a data byte (IAC IAC).
  bool Command(unsigned char byte);

  State state_ = State::kData;
};

/// Appends data bytes to a telnet output queue: 255 goes out as IAC IAC.
void AppendTelnetData(std::string& queue, std::string_view bytes);

}  // namespace nelk

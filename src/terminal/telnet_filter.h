// The telnet receive engine: the caller's data bytes out of a telnet stream, without I/O.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/window_size.h"

namespace nelk {

/// Separates a caller's data from the telnet commands in what a TCP line
/// receives. Every command, option negotiation (WILL, WONT, DO, DONT) and
/// subnegotiation is consumed and never answered: the BBS negotiated the
/// session before handing the socket over, and answering the caller's replies
/// would undo its settings. IAC IAC is one data byte 255. A sequence split
/// across calls is carried over to the next call. The client's window-size
/// reports (NAWS subnegotiations) are read as they pass: the last believable
/// one is kept, the others are passed over.
class TelnetFilter {
 public:
  /// The data bytes among raw, in order. Never fails: bytes that make no
  /// sense after IAC are dropped with it.
  std::string Feed(std::string_view raw);
  /// How many option negotiations (WILL, WONT, DO, DONT with their option)
  /// have been taken in so far.
  size_t Negotiations() const { return negotiations_; }
  /// The window size of the last believable NAWS report so far, if any.
  std::optional<WindowSize> ReportedWindowSize() const { return windowSize_; }

 private:
  enum class State : unsigned char {
    kData,        // plain data
    kCommand,     // after IAC
    kOption,      // after IAC WILL, WONT, DO or DONT: the option byte
    kSubOption,   // after IAC SB: the option byte
    kSub,         // inside IAC SB ... IAC SE
    kSubCommand,  // after IAC inside a subnegotiation
  };

  /// Takes one byte; true when it is a data byte.
  bool Step(unsigned char byte);
  /// Takes the byte after an IAC; true when it is a data byte (IAC IAC).
  bool Command(unsigned char byte);
  /// Takes one data byte of a subnegotiation.
  void SubByte(unsigned char byte);
  /// Ends a subnegotiation at IAC SE.
  void EndSub();

  State state_ = State::kData;
  size_t negotiations_ = 0;
  bool nawsSub_ = false;  // the subnegotiation under way is a NAWS report
  std::string subData_;   // its data so far, one byte beyond a report's at most
  std::optional<WindowSize> windowSize_;
};

/// The session a door served straight from a socket opens, as a BBS does:
/// the door echoes (WILL ECHO), both sides suppress go-ahead (WILL and DO
/// SUPPRESS-GO-AHEAD) and send binary (WILL and DO BINARY), and the client
/// is asked to report its window size (DO NAWS).
inline constexpr std::string_view kTelnetSessionOpening(
    "\xff\xfb\x01\xff\xfb\x03\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00\xff\xfd\x1f", 18);
/// The replies a client gives to the opening, one per option.
inline constexpr size_t kTelnetSessionReplies = 6;

/// Appends data bytes to a telnet output queue: 255 goes out as IAC IAC.
void AppendTelnetData(std::string& queue, std::string_view bytes);

}  // namespace nelk

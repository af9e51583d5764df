// The state of one call: who the caller is, how the door talks to them, where its files are.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/caller_io.h"

namespace nelk {

/// The program's name and version as the caller sees it.
inline constexpr std::string_view kProgramName = "NELK v5.0";
/// Sent before every prompt in ANSI mode: back to the line's start, line cleared.
inline constexpr std::string_view kAnsiPromptStart = "\r\x1b[K";

/// The page length when nothing names or reports another.
inline constexpr int kDefaultScreenLength = 24;

/// The caller's character set as the command line chooses it.
enum class CharsetChoice : unsigned char {
  kCp437,  // the bytes of the code page, as they are
  kUtf8,   // UTF-8 both ways
  kAuto,   // the caller's terminal is asked at start-up
};

/// The state of one call, filled by start-up and changed afterwards only by
/// the commands that own each field.
struct CallState {
  int port = kLocalPort;          // the caller's line; 255 is local mode
  std::string displayMode;        // "ANS", "ASC", or empty while not settled
  std::string userName;
  int screenLength = kDefaultScreenLength;
  int screenWidth = 80;           // columns of the caller's screen
  bool screenLengthFixed = false;  // -L<n> or the screen-length command: no report changes it
  bool askScreenSize = false;     // -LAUTO: the caller's terminal is asked at start-up
  double timeLeft = 0;            // seconds; 0 is no limit
  double idleLimit = 0;           // seconds without a key that end the call; 0 is no limit
  bool openSession = false;       // -S: the door opens the telnet session itself
  std::optional<int> node;        // the BBS's node of the call, named in every log line
  bool initDriver = false;
  CharsetChoice charset = CharsetChoice::kCp437;
  std::string indexDirectory;     // ends in a backslash; empty is the current directory
  std::string indexPath = "BASE.FIL";
  std::string promptStart = std::string(kAnsiPromptStart);
  std::string homeDrive;          // "X:"
  std::optional<std::string> homeDirectory;  // set only when NELK names a home
  std::string setLetter;
  bool showMenu = true;
  std::string nameLine = std::string(kProgramName) + "\n\r";
  std::array<std::string, 2> notice = {
      "NELK - the text database door for bulletin-board systems",
      "Search, list and read the library of this board"};
};

}  // namespace nelk

// The keys of a caller's terminal: its bytes, with cursor and page keys read as whole keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nelk {

/// Keys that arrive as escape sequences, numbered above the bytes 0 to 255.
enum TerminalKey : int {
  kKeyUp = 0x100,
  kKeyDown,
  kKeyRight,
  kKeyLeft,
  kKeyPageUp,
  kKeyPageDown,
  kKeyHome,
  kKeyEnd,
  kKeyOther,  // any other whole escape sequence: a function key, Insert, Delete, a late report
};

/// The escape byte: the start of a sequence, or the stop key by itself.
inline constexpr char kEscape = '\x1b';
/// How long an ESC waits for the rest of its sequence before it is a key of
/// its own: a sequence split between two reads arrives well within it.
inline constexpr double kLoneEscapeSeconds = 0.25;
/// The longest escape sequence taken as one key; a longer one is no key: its
/// ESC is the stop key and the bytes after it are typed bytes.
inline constexpr size_t kLongestSequence = 16;

/// The key an escape sequence stands for (ESC included): the VT forms
/// ESC [A to [D and ESC OA to OD (Up, Down, Right, Left), ESC [5~ [6~ (Page
/// Up, Page Down), ESC [1~ [H OH (Home), ESC [4~ [F OF (End), and the BBS
/// terminal forms ESC [V (Page Up), [U (Page Down), [K (End); kKeyOther for
/// any other whole sequence.
int KeyOfSequence(std::string_view sequence);

/// Turns the bytes a terminal sends into keys: a byte is a key of its own,
/// except an ESC that begins an escape sequence (ESC [ parameters final byte,
/// or ESC O and one byte), which is read with its sequence as one key. An ESC
/// that no sequence follows is the key 27: at once when the next byte shows
/// it (a byte other than [ or O, or a sequence that goes wrong), or once
/// kLoneEscapeSeconds have passed with the sequence unfinished. Pure: the
/// caller says when each byte arrived and what time it is now.
class KeySequenceReader {
 public:
  /// Takes one received byte, arrived at now (seconds on a monotonic scale).
  void Feed(char byte, double now);
  /// The next whole key, without taking it; nothing while none is whole.
  std::optional<int> Peek(double now);
  /// The next whole key, taken; nothing while none is whole.
  std::optional<int> Take(double now);
  /// When the ESC held now becomes a key of its own, if one waits for the
  /// rest of its sequence.
  std::optional<double> EscapeDeadline() const;
  /// Throws away every byte held.
  void Clear();

 private:
  /// The next key and how many held bytes it takes; {nothing, 0} when the
  /// held bytes are the unfinished start of a sequence.
  struct Next {
    std::optional<int> key;
    size_t length = 0;
  };
  Next Parse(double now) const;
  /// What an unfinished sequence is at now: nothing yet, or its lone ESC.
  Next Unfinished(double now) const;

  std::string held_;             // received and not yet taken, in order
  std::vector<double> arrived_;  // when each held byte arrived
};

}  // namespace nelk

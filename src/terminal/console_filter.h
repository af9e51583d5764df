// The sysop's console filter: text, colours and the cursor sequences of an ANSI screen, no more.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nelk {

/// What becomes of the bytes 128 to 255 the console filter passes.
enum class ConsoleHighBytes : unsigned char {
  /// They reach the terminal as they are: 128 to 159 are the 8-bit controls
  /// there (155 is ESC [, 157 starts a window title), 160 to 255 text.
  kRaw,
  /// They are turned into UTF-8 as CP437 characters afterwards: every one of
  /// them is a letter or a sign.
  kCp437ToUtf8,
};

/// Keeps out of the bytes bound for the sysop's own terminal everything that
/// could do more there than draw an ANSI screen. It passes text (bytes 32 to
/// 126 and 160 to 255 unchanged, 128 to 159 too when they become CP437
/// characters), CR, LF, BS, BEL, TAB and form feed, and the control
/// sequences ESC [ ... of colour (m), cursor up, down, forward and
/// back (A to D, one number), cursor position (H, f, two numbers), erase in
/// display and in line (J, K, 0 to 2), save and restore the cursor (s, u)
/// and show and hide the cursor (?25h, ?25l), each number at most 999 and at
/// most 16 of them. Everything else is dropped whole: the other C0 controls,
/// DEL and the raw 8-bit controls (each byte alone), OSC, DCS, APC, PM and
/// SOS strings up to their terminator (BEL, ESC, CAN or SUB; text again
/// after 4096 bytes without one), requests for reports (ESC [6n, ESC [c),
/// other mode changes, charset designations and other escapes. Only whole
/// sequences are ever passed, so the terminal is back in plain text after
/// every call; a sequence split across calls is completed by the next.
class ConsoleFilter {
 public:
  explicit ConsoleFilter(ConsoleHighBytes high = ConsoleHighBytes::kRaw)
      : c1Controls_(high == ConsoleHighBytes::kRaw) {}

  /// Appends to out the bytes of raw the console may show. Never fails.
  void Feed(std::string_view raw, std::string& out);
  /// The bytes of raw the console may show.
  std::string Feed(std::string_view raw);

 private:
  enum class State : unsigned char {
    kText,            // plain text
    kEscape,          // after ESC
    kEscapeMiddle,    // after ESC and intermediate bytes (a charset designation, say)
    kSequence,        // after ESC [: the parameter bytes of a control sequence
    kString,          // inside an OSC, DCS, APC, PM or SOS string
  };

  /// Takes one byte in any state but kText's plain bytes.
  void Step(unsigned char byte, std::string& out);
  /// A control byte (or ESC) met in text.
  void TextControl(unsigned char byte, std::string& out);
  void Escape(unsigned char byte, std::string& out);
  void Sequence(unsigned char byte, std::string& out);
  void String(unsigned char byte);
  /// A byte that is no text on the console.
  bool IsControl(unsigned char byte) const;

  State state_ = State::kText;
  std::string parameters_;  // the bytes between ESC [ and the final byte, while short
  bool overlong_ = false;   // the parameters outgrew parameters_: the sequence is dropped
  size_t stringLength_ = 0;
  bool c1Controls_;  // bytes 128 to 159 are controls, dropped as the C0 ones are
};

/// True when a control sequence with these parameter bytes (what comes
/// between ESC [ and the final byte) and this final byte is one the console
/// passes.
bool ConsoleSequenceAllowed(std::string_view parameters, char final);

}  // namespace nelk

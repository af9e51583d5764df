// The sysop's console filter: text, colours and the cursor sequences of an ANSI screen, no more.
#include "terminal/console_filter.h"

#include <cstdint>
#include <cstring>

namespace nelk {
namespace {

constexpr unsigned char kBell = 7;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kTab = 9;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kFormFeed = 12;
constexpr unsigned char kReturn = 13;
constexpr unsigned char kCancel = 24;
constexpr unsigned char kSubstitute = 26;
constexpr unsigned char kEsc = 27;
constexpr unsigned char kDel = 127;

// A control sequence with more parameter bytes than this is dropped: 16
// numbers of three digits and their separators fit.
constexpr size_t kMaxParameterBytes = 64;
constexpr size_t kMaxNumbers = 16;
constexpr unsigned kMaxNumber = 999;
// An OSC or DCS string that never ends gives the console back after this
// many bytes, so that one missing terminator does not blank the sysop's
// screen for the rest of the call.
constexpr size_t kMaxStringBytes = 4096;

bool IsC0OrDel(unsigned char byte) { return byte < 32 || byte == kDel; }
bool IsC1(unsigned char byte) { return byte >= 0x80 && byte <= 0x9F; }

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// Nonzero when some byte of the word is zero.
uint64_t ZeroByte(uint64_t word) { return (word - kOnes) & ~word & kHighBits; }

// Nonzero when some byte of the word is a control: below 32, DEL, or (when
// c1 says so) from 128 to 159, the bytes whose top three bits are 100.
uint64_t ControlByte(uint64_t word, bool c1) {
  const uint64_t below = (word - kOnes * 32) & ~word & kHighBits;
  const uint64_t del = ZeroByte(word ^ (kOnes * kDel));
  const uint64_t high = c1 ? ZeroByte((word ^ kHighBits) & (kOnes * 0xE0)) : 0;
  return below | del | high;
}

// The first control byte at or after from, or the size. Eight bytes are
// tested at a time: plain text is nearly all the console is sent.
size_t FirstControl(std::string_view bytes, size_t from, bool c1) {
  size_t at = from;
  for (; at + 8 <= bytes.size(); at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if (ControlByte(word, c1) != 0) break;
  }
  for (; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (IsC0OrDel(byte) || (c1 && IsC1(byte))) return at;
  }
  return bytes.size();
}

bool ShownControl(unsigned char byte) {
  return byte == kBell || byte == kBackspace || byte == kTab || byte == kLineFeed ||
         byte == kFormFeed || byte == kReturn;
}

// The first byte of a string that runs to a terminator: OSC, DCS, SOS, PM, APC.
bool StartsString(unsigned char byte) {
  return byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_';
}

bool IsIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsParameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
// An escape that is no control sequence ends at a byte from '0' to '~'.
bool EndsEscape(unsigned char byte) { return byte >= 0x30 && byte <= 0x7E; }

// The numbers of plain parameters (digits and ';' only; an empty one is 0),
// each cut at kMaxNumber + 1; false when there is another byte or more than
// kMaxNumbers of them.
bool ReadNumbers(std::string_view parameters, unsigned (&numbers)[kMaxNumbers], size_t& count) {
  count = 0;
  if (parameters.empty()) return true;
  numbers[0] = 0;
  count = 1;
  for (const char c : parameters) {
    if (c == ';') {
      if (count == kMaxNumbers) return false;
      numbers[count++] = 0;
    } else if (c >= '0' && c <= '9') {
      unsigned& n = numbers[count - 1];
      n = n > kMaxNumber ? n : n * 10 + static_cast<unsigned>(c - '0');
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ConsoleSequenceAllowed(std::string_view parameters, char final) {
  if (parameters == "?25") return final == 'h' || final == 'l';
  unsigned numbers[kMaxNumbers] = {};
  size_t count = 0;
  if (!ReadNumbers(parameters, numbers, count)) return false;
  for (size_t i = 0; i < count; ++i) {
    if (numbers[i] > kMaxNumber) return false;
  }
  switch (final) {
    case 'm':
      return true;
    case 'A':
    case 'B':
    case 'C':
    case 'D':
      return count <= 1;
    case 'H':
    case 'f':
      return count <= 2;
    case 'J':
    case 'K':
      // 3 would erase the terminal's scrollback, the sysop's record of the call.
      return count == 0 || (count == 1 && numbers[0] <= 2);
    case 's':
    case 'u':
      return count == 0;
    default:
      return false;
  }
}

std::string ConsoleFilter::Feed(std::string_view raw) {
  std::string out;
  Feed(raw, out);
  return out;
}

void ConsoleFilter::Feed(std::string_view raw, std::string& out) {
  size_t at = 0;
  while (at < raw.size()) {
    if (state_ != State::kText) {
      Step(static_cast<unsigned char>(raw[at++]), out);
      continue;
    }
    const size_t control = FirstControl(raw, at, c1Controls_);
    out.append(raw.substr(at, control - at));
    if (control == raw.size()) return;
    TextControl(static_cast<unsigned char>(raw[control]), out);
    at = control + 1;
  }
}

bool ConsoleFilter::IsControl(unsigned char byte) const {
  return IsC0OrDel(byte) || (c1Controls_ && IsC1(byte));
}

void ConsoleFilter::Step(unsigned char byte, std::string& out) {
  switch (state_) {
    case State::kText:
      if (IsControl(byte)) {
        TextControl(byte, out);
      } else {
        out.push_back(static_cast<char>(byte));
      }
      return;
    case State::kEscape:
      Escape(byte, out);
      return;
    case State::kEscapeMiddle:
      if (IsIntermediate(byte)) return;
      state_ = State::kText;
      // The final byte ends the dropped escape; anything else is not part of it.
      if (!EndsEscape(byte)) Step(byte, out);
      return;
    case State::kSequence:
      Sequence(byte, out);
      return;
    case State::kString:
      String(byte);
      return;
  }
}

void ConsoleFilter::TextControl(unsigned char byte, std::string& out) {
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (ShownControl(byte)) {
    out.push_back(static_cast<char>(byte));
  }
}

void ConsoleFilter::Escape(unsigned char byte, std::string& out) {
  if (byte == '[') {
    state_ = State::kSequence;
    parameters_.clear();
    overlong_ = false;
  } else if (StartsString(byte)) {
    state_ = State::kString;
    stringLength_ = 0;
  } else if (IsIntermediate(byte)) {
    state_ = State::kEscapeMiddle;
  } else if (byte == kEsc) {
    // The ESC before is dropped; this one starts the escape.
  } else {
    state_ = State::kText;
    // A final byte ends a two-byte escape (ESC c, ESC 7, ESC Z), dropped with
    // it; a control or a text byte is not part of the escape.
    if (!EndsEscape(byte)) Step(byte, out);
  }
}

void ConsoleFilter::Sequence(unsigned char byte, std::string& out) {
  if (IsParameter(byte) || IsIntermediate(byte)) {
    if (parameters_.size() < kMaxParameterBytes) {
      parameters_.push_back(static_cast<char>(byte));
    } else {
      overlong_ = true;
    }
    return;
  }
  if (IsFinal(byte)) {
    state_ = State::kText;
    if (overlong_ || !ConsoleSequenceAllowed(parameters_, static_cast<char>(byte))) return;
    out.append("\x1b[");
    out.append(parameters_);
    out.push_back(static_cast<char>(byte));
    return;
  }
  // A control byte, DEL or a high byte breaks the sequence off: it is dropped
  // unfinished, and the byte is taken as text (an ESC starts a new escape).
  state_ = State::kText;
  Step(byte, out);
}

void ConsoleFilter::String(unsigned char byte) {
  if (byte == kEsc) {
    // ESC ends the string and starts an escape, as on a terminal: the
    // terminator ESC backslash is then one more escape dropped.
    state_ = State::kEscape;
  } else if (byte == kBell || byte == kCancel || byte == kSubstitute ||
             ++stringLength_ > kMaxStringBytes) {
    state_ = State::kText;  // BEL ends an OSC; CAN and SUB cancel any string
  }
}

}  // namespace nelk

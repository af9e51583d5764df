// The keys of a caller's terminal: its bytes, with cursor and page keys read as whole keys.
#include "terminal/key_sequence.h"

#include <charconv>

namespace nelk {
namespace {

constexpr char kCsi = '[';  // ESC [ : a control sequence with parameters
constexpr char kSs3 = 'O';  // ESC O : one byte follows

bool FinalByte(char c) { return c >= 0x40 && c <= 0x7E; }
// Parameter (0x30 to 0x3F) and intermediate (0x20 to 0x2F) bytes of a sequence.
bool InnerByte(char c) { return c >= 0x20 && c <= 0x3F; }

int KeyOfLetter(char letter) {
  switch (letter) {
    case 'A': return kKeyUp;
    case 'B': return kKeyDown;
    case 'C': return kKeyRight;
    case 'D': return kKeyLeft;
    case 'H': return kKeyHome;
    case 'F': return kKeyEnd;
    default: return kKeyOther;
  }
}

// ESC [ n ~ : the keys of the editing block by their number.
int KeyOfNumber(std::string_view parameters) {
  int number = 0;
  const auto [end, error] =
      std::from_chars(parameters.data(), parameters.data() + parameters.size(), number);
  if (error != std::errc() || (end != parameters.data() + parameters.size() && *end != ';')) {
    return kKeyOther;
  }
  switch (number) {
    case 1:
    case 7: return kKeyHome;
    case 4:
    case 8: return kKeyEnd;
    case 5: return kKeyPageUp;
    case 6: return kKeyPageDown;
    default: return kKeyOther;
  }
}

int KeyOfControlSequence(std::string_view parameters, char final) {
  switch (final) {
    case '~': return KeyOfNumber(parameters);
    case 'V': return kKeyPageUp;    // the BBS terminals' forms
    case 'U': return kKeyPageDown;
    case 'K': return kKeyEnd;
    default: return KeyOfLetter(final);  // a modifier among the parameters changes nothing
  }
}

}  // namespace

int KeyOfSequence(std::string_view sequence) {
  if (sequence.size() < 3 || sequence[0] != kEscape) return kKeyOther;
  if (sequence[1] == kSs3) return sequence.size() == 3 ? KeyOfLetter(sequence[2]) : kKeyOther;
  if (sequence[1] != kCsi) return kKeyOther;
  return KeyOfControlSequence(sequence.substr(2, sequence.size() - 3), sequence.back());
}

void KeySequenceReader::Feed(char byte, double now) {
  held_.push_back(byte);
  arrived_.push_back(now);
}

std::optional<int> KeySequenceReader::Peek(double now) { return Parse(now).key; }

std::optional<int> KeySequenceReader::Take(double now) {
  const Next next = Parse(now);
  if (next.key) {
    held_.erase(0, next.length);
    arrived_.erase(arrived_.begin(), arrived_.begin() + static_cast<long>(next.length));
  }
  return next.key;
}

std::optional<double> KeySequenceReader::EscapeDeadline() const {
  if (held_.empty() || held_[0] != kEscape) return std::nullopt;
  // Read as at the ESC's arrival: is it still waiting for the rest?
  if (Parse(arrived_[0]).key) return std::nullopt;
  return arrived_[0] + kLoneEscapeSeconds;
}

void KeySequenceReader::Clear() {
  held_.clear();
  arrived_.clear();
}

KeySequenceReader::Next KeySequenceReader::Parse(double now) const {
  if (held_.empty()) return {};
  if (held_[0] != kEscape) return {static_cast<unsigned char>(held_[0]), 1};
  if (held_.size() == 1) return Unfinished(now);
  const Next lone{static_cast<unsigned char>(kEscape), 1};
  if (held_[1] == kSs3) {
    if (held_.size() == 2) return Unfinished(now);
    return FinalByte(held_[2]) ? Next{KeyOfSequence(std::string_view(held_).substr(0, 3)), 3}
                               : lone;
  }
  if (held_[1] != kCsi) return lone;
  for (size_t i = 2; i < held_.size() && i < kLongestSequence; ++i) {
    if (FinalByte(held_[i])) return {KeyOfSequence(std::string_view(held_).substr(0, i + 1)), i + 1};
    if (!InnerByte(held_[i])) return lone;
  }
  return held_.size() >= kLongestSequence ? lone : Unfinished(now);
}

KeySequenceReader::Next KeySequenceReader::Unfinished(double now) const {
  if (now - arrived_[0] >= kLoneEscapeSeconds) return {static_cast<unsigned char>(kEscape), 1};
  return {};
}

}  // namespace nelk

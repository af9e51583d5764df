// Values from outside (drop files, the BBS's command line) made safe for nelkdrop's messages.
#include "launcher/message_text.h"

namespace nelk {
namespace {

// C0 controls, DEL and the 8-bit controls of a terminal that reads them.
bool IsControl(unsigned char byte) {
  return byte < 32 || byte == 127 || (byte >= 128 && byte < 160);
}

}  // namespace

std::string EscapeControlBytes(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(value.size());
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (!IsControl(byte)) {
      text.push_back(c);
      continue;
    }
    text += "\\x";
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 15]);
  }
  return text;
}

std::string EscapedExcerpt(std::string_view value) {
  if (value.size() <= kExcerptBytes) return EscapeControlBytes(value);
  return EscapeControlBytes(value.substr(0, kExcerptBytes)) + "...";
}

}  // namespace nelk

// Values from outside (drop files, the BBS's command line) made safe for nelkdrop's messages.
#include "launcher/message_text.h"

#include "shared/bytes.h"

namespace nelk {

std::string EscapeControlBytes(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(value.size());
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (!IsControlByte(byte)) {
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

// Byte strings shown readably in failure messages: control and high bytes escaped.
#include "harness/printable_bytes.h"

#include <cstdio>

namespace nelk {

// Turns raw bytes into readable text, one byte at a time. The tail variant cuts the raw input
// before escaping it, so a cut never splits an escape.
std::string Printable(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // Where char is signed, 0xff would reach %02x as -1 and print as a run of f digits.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      default:
        if (byte < 32 || byte >= 127) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", byte);
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string PrintableTail(std::string_view bytes, size_t maxBytes) {
  if (bytes.size() <= maxBytes) return Printable(bytes);
  return "..." + Printable(bytes.substr(bytes.size() - maxBytes));
}

}  // namespace nelk

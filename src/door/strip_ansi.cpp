// ANSI colour sequences taken out of screen texts for callers in ASCII mode.
#include "door/strip_ansi.h"

#include <cstring>

namespace nelk {

void StripAnsi(std::string& text) {
  // One pass: each removal leaves no ESC before the point it reached, so the
  // next ESC is searched from there on (linear even for a long line of codes).
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t esc = text.find('\x1b', from);
    const size_t m = esc == std::string::npos ? esc : text.find('m', esc);
    if (m == std::string::npos) {
      if (from == 0) return;  // nothing removed: the text stays as it is
      out.append(text, from, std::string::npos);
      break;
    }
    out.append(text, from, esc - from);
    from = m + 1;
  }
  text = std::move(out);
}

std::string StripAnsiByLine(std::string_view lines) {
  if (lines.empty()) return {};
  // The kept bytes are copied into a buffer of the text's size; each ESC is
  // followed through once, byte by byte, as colour sequences are short.
  std::string out(lines.size(), '\0');
  char* to = out.data();
  const char* from = lines.data();
  const char* const end = from + lines.size();
  const auto keep = [&to](const char* begin, const char* stop) {
    const size_t size = static_cast<size_t>(stop - begin);
    std::memcpy(to, begin, size);
    to += size;
  };
  while (const void* found = std::memchr(from, '\x1b', static_cast<size_t>(end - from))) {
    const char* const esc = static_cast<const char*>(found);
    const char* stop = esc + 1;
    while (stop != end && *stop != 'm' && *stop != '\n') ++stop;
    if (stop != end && *stop == 'm') {
      keep(from, esc);
      from = stop + 1;
    } else {
      // An ESC with no "m" after it in its line: the rest of that line stays.
      keep(from, stop);
      from = stop;
    }
  }
  keep(from, end);
  out.resize(static_cast<size_t>(to - out.data()));
  return out;
}

}  // namespace nelk

// ANSI colour sequences taken out of screen texts for callers in ASCII mode.
#include "door/strip_ansi.h"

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
  std::string out;
  out.reserve(lines.size());
  size_t from = 0;
  for (;;) {
    const size_t esc = lines.find('\x1b', from);
    if (esc == std::string_view::npos) break;
    const size_t m = lines.find('m', esc);
    if (m != std::string_view::npos && lines.substr(esc, m - esc).find('\n') == lines.npos) {
      out.append(lines.substr(from, esc - from));
      from = m + 1;
      continue;
    }
    // An ESC with no "m" after it in its line: the rest of that line stays.
    const size_t lineFeed = lines.find('\n', esc);
    const size_t next = lineFeed == std::string_view::npos ? lines.size() : lineFeed;
    out.append(lines.substr(from, next - from));
    from = next;
  }
  out.append(lines.substr(from));
  return out;
}

}  // namespace nelk

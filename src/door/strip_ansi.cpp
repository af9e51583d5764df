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

}  // namespace nelk

// ANSI colour sequences taken out of screen texts for callers in ASCII mode.
#include "door/strip_ansi.h"

namespace nelk {

void StripAnsi(std::string& text) {
  size_t from = 0;
  for (size_t esc = text.find('\x1b'); esc != std::string::npos; esc = text.find('\x1b', from)) {
    const size_t m = text.find('m', esc);
    if (m == std::string::npos) return;
    text.erase(esc, m - esc + 1);
    from = esc;
  }
}

}  // namespace nelk

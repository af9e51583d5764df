// The Enter key as one CR: the LF or NUL that some callers send after CR is dropped.
#include "terminal/enter_filter.h"

namespace nelk {

bool EnterFilter::Keep(char byte) {
  const bool tail = afterCr_ && (byte == '\n' || byte == '\0');
  afterCr_ = byte == '\r';
  return !tail;
}

}  // namespace nelk

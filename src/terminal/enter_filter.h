// The Enter key as one CR: the LF or NUL that some callers send after CR is dropped.
#pragma once

namespace nelk {

/// Turns CR, CR LF and CR NUL into one CR without waiting for the byte after
/// the CR: the CR passes at once, and an LF or NUL is dropped when it is the
/// very next byte received, however much later it arrives.
class EnterFilter {
 public:
  /// True when byte is to be delivered, false when it is the LF or NUL of an
  /// Enter whose CR has already gone.
  bool Keep(char byte);

 private:
  bool afterCr_ = false;
};

}  // namespace nelk

// Values from outside (drop files, the BBS's command line) made safe for nelkdrop's messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nelk {

/// The most bytes of a drop file's line that a message quotes.
inline constexpr size_t kExcerptBytes = 40;

/// The value with every control byte (0 to 31, DEL and the 8-bit controls
/// 128 to 159) written as \xNN, so that a message quoting a drop file's line
/// or an argument sends no escape sequence or line break to the BBS's log or
/// terminal. Other bytes stay.
std::string EscapeControlBytes(std::string_view value);

/// The first kExcerptBytes bytes of a value, escaped as EscapeControlBytes
/// does, with "..." after them when the value is longer: a line of any
/// length costs a message no more than a short one.
std::string EscapedExcerpt(std::string_view value);

}  // namespace nelk

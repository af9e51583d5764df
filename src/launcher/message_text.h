// Values from outside (drop files, the BBS's command line) made safe for nelkdrop's messages.
#pragma once

#include <string>
#include <string_view>

namespace nelk {

/// The value with every control byte (0 to 31 and DEL) written as \xNN, so
/// that a message quoting a drop file's line or an argument sends no escape
/// sequence or line break to the BBS's log or terminal. Other bytes stay.
std::string EscapeControlBytes(std::string_view value);

}  // namespace nelk

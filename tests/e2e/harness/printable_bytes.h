// Byte strings shown readably in failure messages: control and high bytes escaped.
#pragma once

#include <string>
#include <string_view>

namespace nelk {

/// The bytes as a C-style literal body: \r, \n, \t, \\, \" and \xHH for the
/// other bytes below 32 and from 127 up; printable ASCII as it is.
std::string Printable(std::string_view bytes);

/// Printable of at most the last maxBytes bytes, with "..." before a cut.
std::string PrintableTail(std::string_view bytes, size_t maxBytes = 2000);

}  // namespace nelk

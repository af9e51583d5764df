// The character set of the sysop's terminal, as the environment's locale names it.
#pragma once

namespace nelk {

/// True when the locale of the environment (LC_ALL, LC_CTYPE, LANG) uses UTF-8.
bool LocaleIsUtf8();

}  // namespace nelk

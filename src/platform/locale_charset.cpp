// The character set of the sysop's terminal, as the environment's locale names it.
#include "platform/locale_charset.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace nelk {

bool LocaleIsUtf8() {
  // The variable that decides the character set, as the C library looks for it.
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    value = std::getenv(name);
    if (value != nullptr && *value != '\0') break;
  }
  if (value == nullptr) return false;
  std::string lower(value);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

}  // namespace nelk

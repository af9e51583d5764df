// Texts the fuzz targets compare with: a file's lines and what the caller is sent of a text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared/line_reader.h"

namespace nelk::fuzz {

/// Every line of a file's bytes, as the door's line reader gives them.
inline std::vector<std::string> FileLines(const std::string& bytes) {
  StringSource source(bytes);
  LineReader reader(source);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

/// A text as it reaches the caller: every byte 255 is dropped on the way.
inline std::string AsSent(std::string_view text) {
  std::string sent;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) != 255) sent.push_back(c);
  }
  return sent;
}

/// The last line of a log text (its CR LF removed), "" when there is none.
inline std::string LastLogLine(const std::string& log) {
  std::string text = log;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const size_t start = text.rfind('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

}  // namespace nelk::fuzz

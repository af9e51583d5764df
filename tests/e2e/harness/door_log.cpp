// The door's log NELK.LOG as a test reads it: dated lines "mm-dd-yyyy / hh:mm:ss TEXT" CR LF.
#include "harness/door_log.h"

#include "harness/printable_bytes.h"
#include "support/file_bytes.h"

namespace nelk {
namespace {

// The stamp: "mm-dd-yyyy / hh:mm:ss " is 22 bytes.
constexpr size_t kStampLength = 22;
// A '9' matches a digit and other characters match themselves. HasStampShape indexes it up to
// kStampLength, so the two must change together.
constexpr std::string_view kStampShape = "99-99-9999 / 99:99:99 ";

// Looks at the shape alone: month 99 passes here and is refused by the range test in ParseLine.
bool HasStampShape(std::string_view line) {
  if (line.size() < kStampLength) return false;
  for (size_t i = 0; i < kStampLength; ++i) {
    const char want = kStampShape[i];
    const char got = line[i];
    if (want == '9' ? (got < '0' || got > '9') : got != want) return false;
  }
  return true;
}

// Checks neither bounds nor characters, so it may run only after HasStampShape has accepted the
// line. For "1990" the value goes 1, 19, 199, 1990.
int Digits(std::string_view line, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) value = value * 10 + (line[i] - '0');
  return value;
}

// "Pid <digits>: " at the start of the text moves into the line's pid.
void TakePid(LogLine& line) {
  constexpr std::string_view kPid = "Pid ";
  if (!line.text.starts_with(kPid)) return;
  const size_t digits = line.text.find_first_not_of("0123456789", kPid.size());
  // Without this prefix in full the text stays as it is: no digit after "Pid ", digits up to the
  // end of the text, no ": " behind them, or more than nine digits, which could overflow an int
  // and make stoi throw. In "Pid 1234: Hello" digits is 8, so ten bytes are erased and "Hello"
  // remains.
  if (digits == kPid.size() || digits == std::string::npos || digits - kPid.size() > 9 ||
      line.text.compare(digits, 2, ": ") != 0) {
    return;
  }
  line.pid = std::stoi(line.text.substr(kPid.size(), digits - kPid.size()));
  line.text.erase(0, digits + 2);
}

std::optional<LogLine> ParseLine(std::string_view line) {
  if (!HasStampShape(line)) return std::nullopt;
  LogLine parsed;
  parsed.month = Digits(line, 0, 2);
  parsed.day = Digits(line, 3, 2);
  parsed.year = Digits(line, 6, 4);
  parsed.hour = Digits(line, 13, 2);
  parsed.minute = Digits(line, 16, 2);
  parsed.second = Digits(line, 19, 2);
  parsed.text = std::string(line.substr(kStampLength));
  TakePid(parsed);
  // The day is not checked against the month, so 02-31 passes. Hour, minute and second need no
  // lower bound because digits cannot give a negative number.
  const bool inRange = parsed.month >= 1 && parsed.month <= 12 && parsed.day >= 1 &&
                       parsed.day <= 31 && parsed.hour <= 23 && parsed.minute <= 59 &&
                       parsed.second <= 59;
  if (!inRange) return std::nullopt;
  return parsed;
}

}  // namespace

ParsedLog ParseDoorLog(std::string_view bytes) {
  ParsedLog log;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    if (end == std::string_view::npos) {
      log.error = "line " + std::to_string(log.lines.size() + 1) + " does not end in CR LF: \"" +
                  Printable(bytes.substr(start)) + "\"";
      return log;
    }
    const std::string_view line = bytes.substr(start, end - start);
    const std::optional<LogLine> parsed = ParseLine(line);
    // The line ends at the first CR LF pair, so a CR or LF still inside it stands alone; "text" CR
    // CR LF is refused for that reason.
    if (!parsed || line.find_first_of("\r\n") != std::string_view::npos) {
      log.error = "line " + std::to_string(log.lines.size() + 1) +
                  " is not \"mm-dd-yyyy / hh:mm:ss TEXT\": \"" + Printable(line) + "\"";
      return log;
    }
    log.lines.push_back(*parsed);
    start = end + 2;
  }
  return log;
}

std::vector<std::string> LogTexts(const ParsedLog& log) {
  std::vector<std::string> texts;
  for (const LogLine& line : log.lines) texts.push_back(line.text);
  return texts;
}

std::optional<std::string> ReadDoorLog(const std::string& directory) {
  return ReadFileBytes(directory + "/NELK.LOG");
}

}  // namespace nelk

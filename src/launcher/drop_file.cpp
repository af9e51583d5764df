// The caller as a BBS describes it in a drop file: DOOR32.SYS and DOOR.SYS read into one record.
#include "launcher/drop_file.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "launcher/drop_file_path.h"
#include "launcher/launcher_error.h"
#include "launcher/message_text.h"
#include "shared/bytes.h"
#include "shared/utf8_text.h"

namespace nelk {
namespace {

constexpr char kEndOfFile = 26;
constexpr size_t kDoor32Lines = 11;

// The number the whole text spells (no blanks, nothing after it); nothing
// for any other text, or for infinity and NaN.
template <class Number>
std::optional<Number> NumberOf(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  if constexpr (std::is_floating_point_v<Number>) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

// The lines of the file: up to a byte 26, split at LF, a CR before the LF
// dropped; the empty lines at the end are not lines of the file.
std::vector<std::string> SplitLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(kEndOfFile));
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
  while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
  return lines;
}

std::string_view FormatName(DropFormat format) {
  return format == DropFormat::kDoor32 ? "DOOR32.SYS" : "DOOR.SYS";
}

// The lines of one file with the checks of their values; every failure names
// the layout and the line.
class DropLines {
 public:
  DropLines(std::string_view bytes, DropFormat format)
      : lines_(SplitLines(bytes)), format_(format) {}

  // Line n (from 1) with the blanks round it removed; a missing line is empty
  // when optional, else a failure.
  std::string Text(size_t n, bool optional = false) const {
    if (n <= lines_.size()) return Trim(lines_[n - 1]);
    if (!optional) Fail(n, "is missing (the file has " + std::to_string(lines_.size()) + ")");
    return std::string();
  }

  // A whole number on line n, or nothing.
  std::optional<long> Whole(size_t n, bool optional = false) const {
    return NumberOf<long>(Text(n, optional));
  }

  // A number on line n, fraction allowed, or nothing.
  std::optional<double> Number(size_t n) const { return NumberOf<double>(Text(n)); }

  [[noreturn]] void Fail(size_t n, const std::string& what) const {
    throw LauncherError(std::string(FormatName(format_)) + " line " + std::to_string(n) + " " +
                        what);
  }

  [[noreturn]] void FailValue(size_t n, const std::string& wanted) const {
    Fail(n, "must be " + wanted + ", not \"" + EscapedExcerpt(Text(n)) + "\"");
  }

 private:
  std::vector<std::string> lines_;
  DropFormat format_;
};

// The node of line n: a whole number from 0 to 32767, the numbers the door's
// -O takes; anything else (a missing line too) gives none, as the node only
// tags the door's log lines and is no reason to refuse the call.
std::optional<int> NodeOf(const DropLines& lines, size_t n) {
  const std::optional<long> node = lines.Whole(n, true);
  if (!node || *node < 0 || *node > std::numeric_limits<int16_t>::max()) return std::nullopt;
  return static_cast<int>(*node);
}

// Whole minutes of a count that may be fractional or out of range.
int WholeMinutes(double minutes) {
  const double whole = std::floor(minutes);
  if (whole >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (whole <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(whole);
}

DropFile ParseDoor32(const DropLines& lines) {
  DropFile drop;
  drop.format = DropFormat::kDoor32;
  const std::optional<long> comm = lines.Whole(1);
  if (!comm || *comm < 0 || *comm > 2) lines.FailValue(1, "the comm type 0, 1 or 2");
  drop.comm = *comm == 0 ? CommType::kLocal : *comm == 1 ? CommType::kSerial : CommType::kTelnet;
  const std::optional<long> handle = lines.Whole(2);
  if (!handle) lines.FailValue(2, "the comm handle, a whole number");
  drop.handle = *handle;
  drop.realName = lines.Text(6);
  drop.alias = lines.Text(7);
  const std::optional<double> minutes = lines.Number(9);
  if (!minutes) lines.FailValue(9, "the minutes left, a number");
  drop.minutesLeft = WholeMinutes(*minutes);
  const std::optional<long> emulation = lines.Whole(10);
  if (!emulation || *emulation < 0) lines.FailValue(10, "the emulation, 0 ASCII or 1 ANSI");
  drop.ansi = *emulation >= 1;
  drop.node = NodeOf(lines, 11);
  return drop;
}

// The number of "COM<n>" (":" optional, any case); nothing for other text.
std::optional<long> ComPort(std::string_view text) {
  if (text.size() < 4 || ToUpper(text.substr(0, 3)) != "COM") return std::nullopt;
  text.remove_prefix(3);
  if (text.back() == ':') text.remove_suffix(1);
  const std::optional<long> port = NumberOf<long>(text);
  if (!port || *port < 0) return std::nullopt;
  return port;
}

// Line 19, or line 18's seconds when line 19 holds no number.
int DoorSysMinutes(const DropLines& lines) {
  if (const std::optional<long> minutes = lines.Whole(19)) {
    return WholeMinutes(static_cast<double>(*minutes));
  }
  if (const std::optional<long> seconds = lines.Whole(18)) {
    return WholeMinutes(static_cast<double>(*seconds) / 60.0);
  }
  lines.FailValue(19, "the minutes left, a whole number (or line 18 the seconds left)");
}

DropFile ParseDoorSys(const DropLines& lines) {
  DropFile drop;
  drop.format = DropFormat::kDoorSys;
  const std::optional<long> port = ComPort(lines.Text(1));
  if (!port) lines.FailValue(1, "the port, COM0: to COM<n>:");
  drop.comm = *port == 0 ? CommType::kLocal : CommType::kSerial;
  drop.node = NodeOf(lines, 4);
  drop.realName = lines.Text(10);
  drop.minutesLeft = DoorSysMinutes(lines);
  const std::string graphics = ToUpper(lines.Text(20));
  if (graphics == "GR" || graphics == "RIP") {
    drop.ansi = true;
  } else if (graphics != "NG" && graphics != "7E") {
    lines.FailValue(20, "the graphics mode GR, NG or 7E");
  }
  const std::optional<long> length = lines.Whole(21, true);
  if (length && *length > 0 && *length <= std::numeric_limits<int>::max()) {
    drop.screenLength = static_cast<int>(*length);
  }
  drop.alias = lines.Text(36, true);
  return drop;
}

}  // namespace

std::optional<DropFormat> FormatOfName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string name = ToUpper(slash == std::string_view::npos ? path : path.substr(slash + 1));
  for (const DropFormat format : {DropFormat::kDoor32, DropFormat::kDoorSys}) {
    if (name == FormatName(format)) return format;
  }
  return std::nullopt;
}

DropFormat FormatOfShape(std::string_view bytes) {
  const std::vector<std::string> lines = SplitLines(bytes);
  const std::string first = lines.empty() ? std::string() : Trim(lines.front());
  if (lines.size() == kDoor32Lines && NumberOf<long>(first)) return DropFormat::kDoor32;
  if (ComPort(first)) return DropFormat::kDoorSys;
  throw LauncherError("neither a DOOR32.SYS (11 lines, the first a number) nor a DOOR.SYS "
                      "(the first line COM<n>:)");
}

DropFile ParseDropFile(std::string_view bytes, DropFormat format) {
  const DropLines lines(bytes, format);
  return format == DropFormat::kDoor32 ? ParseDoor32(lines) : ParseDoorSys(lines);
}

DropFile ReadDropFile(std::string_view path) {
  // A BBS may write the caller's names in UTF-8; the door takes CP437.
  std::string bytes = ReadDropFileBytes(path);
  FileCharset charset;
  bytes.resize(charset.ToText(bytes.data(), bytes.size(), true));
  try {
    const std::optional<DropFormat> named = FormatOfName(path);
    return ParseDropFile(bytes, named ? *named : FormatOfShape(bytes));
  } catch (const LauncherError& error) {
    throw LauncherError(EscapeControlBytes(path) + ": " + error.what());
  }
}

}  // namespace nelk

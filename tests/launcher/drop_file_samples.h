// Drop files as BBS packages write them, with single lines changed, for the launcher's tests.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace nelk::drop_samples {

/// A DOOR32.SYS of a telnet caller on socket handle 5: real name "John Smith",
/// alias "Johnny", 45 minutes left, ANSI.
inline const std::vector<std::string> kDoor32 = {
    "2", "5", "38400", "Nelk Test BBS", "12", "John Smith", "Johnny", "110", "45", "1", "1",
};

/// A 52-line DOOR.SYS of a caller on COM1: "Mary Jones", alias "MJ", 3000
/// seconds and 50 minutes left, ANSI ("GR"), a screen of 25 lines.
inline const std::vector<std::string> kDoorSys = {
    "COM1:", "38400", "8", "1", "115200", "Y", "Y", "Y", "Y", "Mary Jones",
    "Springfield", "555 123-4567", "555 123-4568", "SECRET", "100", "17", "01/02/24",
    "3000", "50", "GR", "25", "N", "1,2,3", "1", "12/31/99", "42", "Z", "0", "0", "0",
    "9999", "03/04/80", "C:\\BBS\\MAIN", "C:\\BBS\\GEN", "Sysop", "MJ", "00:00", "Y", "N",
    "Y", "7", "0", "01/01/24", "12:00", "11:00", "0", "0", "0", "0", "A comment", "3", "9",
};

/// The lines with some replaced (by their number from 1), joined with the
/// line end, a last line end included; lines past `keep` are dropped.
inline std::string DropBytes(std::vector<std::string> lines,
                             const std::map<size_t, std::string>& changed = {},
                             std::string_view lineEnd = "\r\n", size_t keep = 999) {
  for (const auto& [number, text] : changed) lines.at(number - 1) = text;
  if (lines.size() > keep) lines.resize(keep);
  std::string bytes;
  for (const std::string& line : lines) bytes += line + std::string(lineEnd);
  return bytes;
}

}  // namespace nelk::drop_samples

// DIR.FIL: the item directories, one line each, and their letters in the index.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nelk {

/// One directory of DIR.FIL.
struct DirectoryEntry {
  std::string path;         // ends in a backslash
  std::string description;  // empty when the line has none
};

/// Parses a DIR.FIL line: leading blanks removed; the path runs to the first
/// blank or ";"; an empty path is no entry; a backslash is appended to a path
/// that does not end in one; the description (only when a blank ended the
/// path) runs to the first ";", trimmed; from ";" on all is a comment.
std::optional<DirectoryEntry> ParseDirectoryLine(std::string_view line);

/// The most of a DIR.FIL line either program keeps: room for a host path of
/// the longest kind (4096 bytes) and a description; a longer line is cut.
inline constexpr size_t kDirectoryLineBytes = 8 * 1024;

/// The highest directory number that has a letter.
inline constexpr int kLastLetteredDirectory = 190;

/// The letter of directory n (1 to 190): the character of code 65 + n, so B
/// is directory 1; "A" never names a directory.
inline char DirectoryLetter(int n) { return static_cast<char>(65 + n); }

/// The directory number of a letter: its code minus 65.
inline int DirectoryNumber(char letter) { return static_cast<unsigned char>(letter) - 65; }

}  // namespace nelk

// The size of a caller's screen as the terminal reports it, and which reports are believed.
#pragma once

#include <optional>
#include <string_view>

namespace nelk {

/// Columns and rows of the caller's screen.
struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

/// The telnet window-size option (NAWS).
inline constexpr unsigned char kNawsOption = 31;

/// A believable height: 10 rows or more, below 999. Fewer rows leave no room
/// for a page; 999 is what a terminal that ignores a move to row 999 (or
/// does not know its size) seems to have.
bool PlausibleHeight(int rows);
/// A believable width: 20 columns or more, below 999 (NAWS sends 0 for
/// "not known").
bool PlausibleWidth(int columns);

/// The size in a NAWS subnegotiation's data (the bytes between the option
/// and IAC SE, a doubled 255 already made one): width and height, two bytes
/// each, high byte first. Nothing when the data is not four bytes or either
/// side is not believable.
std::optional<WindowSize> NawsWindowSize(std::string_view data);

}  // namespace nelk

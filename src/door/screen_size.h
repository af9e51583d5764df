// Which screen size counts: -L, the telnet client's window-size reports, the terminal's answer.
#pragma once

#include <optional>

#include "door/call.h"

namespace nelk {

/// With -S, takes the window size the telnet client reported last: its width
/// as the screen width, and its height as the page length unless -L<n> or the
/// screen-length command fixed that. Only looks at what the line has already
/// received, so it may run at every wait for a key. Otherwise does nothing.
void TakeReportedWindowSize(Call& call);

/// True when the page length still waits for the terminal's answer at
/// start-up: -LAUTO was given, and no window-size report (-S) gave one.
bool ScreenSizeToBeAsked(const Call& call);

/// Takes the terminal's cursor report after a move to row 999, column 999:
/// when its row is believable, the row as the page length and the column,
/// if believable too, as the screen width; otherwise nothing changes.
void TakeScreenCorner(CallState& state, std::optional<CursorPosition> corner);

}  // namespace nelk

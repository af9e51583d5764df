// The caller operations: text to the caller and the local screen, keys, carrier, driver.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/line.h"
#include "terminal/key_sequence.h"

namespace nelk {

/// The port number of local mode: no line, the local keyboard alone.
inline constexpr int kLocalPort = 255;

/// What the door reaches the caller and the local console through. The door
/// fills in afterOperation: every operation below calls it just before it
/// returns, so that the door's watchdog can run between two of its steps and
/// never inside one of them.
struct CallerIo {
  int port = kLocalPort;
  Line* line = nullptr;  // null in local mode
  Console* console = nullptr;
  Clock* clock = nullptr;
  std::function<void()> afterOperation;
  KeySequenceReader consoleKeys;  // the local keyboard's bytes read as keys
  KeySequenceReader lineKeys;     // the caller's
};

/// Sends text to the caller and shows it locally. A byte 255 is dropped; a
/// form feed reaches the caller as itself and the local screen as a cleared
/// screen (cursor home, then ESC "[2J").
/// When the line fails, the text stops: nothing more is sent or shown.
void SendText(CallerIo& io, std::string_view text);

/// Shows text on the local screen only, then CR and (unless the text ends in
/// BEL) LF.
void LocalPrint(CallerIo& io, std::string_view text);

/// Reads a key without waiting: a local key first, else one from the line;
/// 0 when none waits. A key is a byte, or a cursor or page key that arrived
/// as an escape sequence (a TerminalKey, above 255); an ESC is a key by
/// itself once no sequence follows it (see KeySequenceReader). The bytes 32 to
/// 255 but DEL (127) are echoed to the caller (in the line's charset) and
/// locally; 255, which the door never sends, is echoed as a blank.
int ReadKeyEcho(CallerIo& io);
/// As ReadKeyEcho, without the echo.
int ReadKey(CallerIo& io);
/// The key ReadKey would give, left for it; 0 when none waits.
int PeekKey(CallerIo& io);

/// 1 while the caller is connected, else 0 (also in local mode).
int CarrierDetect(CallerIo& io);
/// 1 when ^C or ^K arrived on the line since the previous check (the output
/// still queued for the caller is then thrown away), else 0.
int CheckBreak(CallerIo& io);
/// Initialises the line: 5 when it is usable, 0 when there is none.
int InitDriver(CallerIo& io);
void DeinitDriver(CallerIo& io);
void SetFlowControl(CallerIo& io, bool on);
/// Throws away what the caller typed and the door has not read.
void PurgeInput(CallerIo& io);
/// Throws away the keys typed at the local keyboard and not read.
void FlushKeyboard(CallerIo& io);

/// Local screen control for start-up and the menu: clear the screen and put
/// the cursor at row 1, column 1, visible; place the cursor; sound a tone.
void ClearLocalScreen(CallerIo& io);
void PlaceLocalCursor(CallerIo& io, int row, int column);
void LocalTone(CallerIo& io);

/// Writes out the output queued for the caller and the local screen.
void FlushOutput(CallerIo& io);

/// Sends the question to the caller alone (not shown locally) and waits up to
/// seconds for the count cursor reports it asks for: the reports in order,
/// fewer or none when they did not all come in time (no line, the caller
/// gone). Keys typed meanwhile stay input.
std::vector<CursorPosition> AskCursorReports(CallerIo& io, std::string_view question,
                                             size_t count, double seconds);

/// What to wait on in WaitForInput.
enum class WaitOn { LineAndConsole, ConsoleOnly };

/// Flushes the output, then blocks until input arrives (on the sources named),
/// a signal arrives, or timeoutSeconds pass (negative: no timeout). A byte
/// the line has already received and not given out counts as arrived: the
/// wait then ends at once. An ESC held for the rest of its sequence ends the
/// wait when it becomes a key of its own.
void WaitForInput(CallerIo& io, WaitOn sources, double timeoutSeconds);

/// At the end of a call whose caller is still there (the carrier is up):
/// writes out what is queued and waits up to seconds until the caller's
/// terminal has taken it (Line::AwaitOutputTaken; askTerminal allows a
/// cursor-position request, for a terminal told ANSI). Nothing in local
/// mode. Gives the watchdog no turn: the call has ended.
void AwaitOutputTaken(CallerIo& io, double seconds, bool askTerminal);

}  // namespace nelk

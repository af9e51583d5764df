// The caller's line: the byte transport under the door's caller operations.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "terminal/charset_filter.h"
#include "terminal/cursor_report.h"
#include "terminal/window_size.h"

namespace nelk {

/// The driver revision a usable line answers at initialisation.
inline constexpr int kDriverRevision = 5;

/// One caller's line. Output is queued and written out by Flush (and when the
/// queue grows large); input is read without waiting. The real lines are file
/// descriptors (fd_line.h); tests use a scripted fake.
class Line {
 public:
  virtual ~Line() = default;

  /// Queues bytes for the caller. Returns how many leading bytes were taken:
  /// all of them while the line works, fewer once it has failed (a write that
  /// failed, a lost carrier) or a signal ends the call, after which the
  /// current text must stop.
  virtual size_t Send(std::string_view bytes) = 0;
  /// Writes out what is queued. False when the line has failed.
  virtual bool Flush() = 0;
  /// True when a received byte waits to be read.
  virtual bool ByteWaiting() = 0;
  /// The next received byte, or -1 when none waits. Never waits.
  virtual int Receive() = 0;
  /// True while the caller is connected.
  virtual bool Carrier() = 0;
  /// True when ^C or ^K arrived since the previous call (the bytes themselves
  /// stay among the received ones).
  virtual bool TakeBreak() = 0;
  /// Throws away bytes received and not yet read, and a pending break.
  virtual void PurgeInput() = 0;
  /// Throws away output still queued for the caller.
  virtual void PurgeOutput() = 0;
  /// Initialises the line: kDriverRevision when it is usable, 0 when not.
  virtual int InitDriver() = 0;
  /// Ends the use of the line (the door calls it on carrier loss).
  virtual void DeinitDriver() = 0;
  /// XON/XOFF on transmit (and the hardware handshake on a serial port).
  virtual void SetFlowControl(bool on) = 0;
  /// The descriptor to wait on for input and hang-up, or -1.
  virtual int PollFd() const = 0;
  /// How Send's bytes go out from now on (charset, form feeds), and in which
  /// charset the caller's bytes arrive.
  virtual void SetOutputForm(const LineOutputForm& form) = 0;
  /// Waits up to seconds for the terminal's answers to the cursor-position
  /// requests the door has sent, and takes them out of the input; bytes typed
  /// meanwhile stay input. Gives the reports in order once count have come,
  /// or those that came when the time ran out, the caller is gone or a signal
  /// ends the call. A line that cannot be asked gives none.
  virtual std::vector<CursorPosition> AwaitCursorReports(size_t count, double seconds) = 0;
  /// On a TCP socket that nobody has negotiated: sends the telnet session's
  /// opening a BBS sends and waits up to seconds for the client's replies,
  /// which are consumed (a client that refuses an option is served all the
  /// same). On any other line does nothing.
  virtual void OpenTelnetSession(double seconds) = 0;
  /// The window size the telnet client reported last (NAWS), if a
  /// believable one came; nothing on a line that does not speak telnet.
  /// Looks at what has been received, never at the descriptor.
  virtual std::optional<WindowSize> ReportedWindowSize() const { return std::nullopt; }
  /// At the end of a call whose caller is still there: writes out what is
  /// queued, then waits up to seconds until the caller's terminal has taken
  /// it, so that a host that stops reading the moment the door ends loses
  /// none of it. A serial port tells when its queue is empty. What a
  /// pseudo-terminal's far end has read only that end can tell: with
  /// askTerminal it gets a cursor-position request (ESC [6n), whose report
  /// (taken out of the input) a terminal sends once it has read all before
  /// it; without, nothing more is sent or awaited. Other lines (a socket
  /// keeps sending after the door ends), a lost line and a signal that ends
  /// the call do not wait.
  virtual void AwaitOutputTaken(double /*seconds*/, bool /*askTerminal*/) {}
};

}  // namespace nelk

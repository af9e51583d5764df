// A caller's line on open descriptors: input pumped without waiting, output queued, carrier watched.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_queue.h"
#include "platform/line.h"
#include "platform/line_kind.h"
#include "platform/non_blocking.h"
#include "platform/signals.h"
#include "platform/terminal_mode.h"
#include "terminal/charset_filter.h"
#include "terminal/cursor_report.h"
#include "terminal/enter_filter.h"
#include "terminal/telnet_filter.h"

namespace nelk {

/// A line that accepts no byte at all for this long is lost: a caller who
/// stopped reading must not hang the node.
inline constexpr double kStallLimitSeconds = 60.0;
/// A drain of the output queue (by Send or Flush) gives up, and the line is
/// lost, once it has taken the stall limit plus the time the bytes queued at
/// its start take at this rate, the speed of a 300-baud line. A real caller,
/// however slow the line, never meets it; one who takes a byte now and then,
/// just often enough to pass the stall limit, no longer holds the node.
inline constexpr double kFloorBytesPerSecond = 30.0;
/// The bound on the last flush when the line is given up or destroyed.
inline constexpr double kCloseFlushSeconds = 3.0;
/// Send writes the queue out itself once it holds more than this: few and
/// large writes, which a socket's or a pseudo-terminal's reader takes at once.
inline constexpr size_t kSendFlushThreshold = 64 * 1024;
/// The same on a serial line, where at the line's speed this is about how far
/// the output runs on after a stop key.
inline constexpr size_t kSerialSendFlushThreshold = 16 * 1024;
/// On a terminal (a pseudo-terminal or a serial line), whose kernel buffer
/// holds a few KiB only, Send also writes what the kernel takes of the texts
/// queued before it, without a wait, each time this much more has been
/// queued since the last wait: its reader is kept fed while the door forms a
/// long output, and a prompt still goes out only in the wait for its answer.
inline constexpr size_t kTerminalWriteEvery = 8 * 1024;
/// A look at the descriptor that found no input stands this long for
/// ByteWaiting and Receive, or until the next Flush (every wait for input
/// comes after one): a door looking for a stop key after every few KiB of
/// output then asks the kernel a few times a millisecond instead of thousands
/// of times, and sees a key at most this much later.
inline constexpr double kInputLookSeconds = 0.25e-3;
/// One look at the input (Pump) reads at most this much, then gives the door
/// its turn again, whether or not the bytes reached the input queue: a flood
/// that the telnet filter, the UTF-8 decoder or flow control swallows whole
/// never keeps the door from its signals, its carrier and its clock.
inline constexpr size_t kPumpReadLimit = 64 * 1024;
/// Output held by ^S may grow to this before Send waits for ^Q.
inline constexpr size_t kHeldOutputLimit = 1024 * 1024;

/// How long the line waits before it counts as lost; tests shorten them.
struct LineTimeouts {
  double stallSeconds = kStallLimitSeconds;
  double closeSeconds = kCloseFlushSeconds;
  double floorBytesPerSecond = kFloorBytesPerSecond;
};

/// The line on a pair of open descriptors (usually one descriptor twice).
/// Nothing ever blocks: the descriptors are made non-blocking for the life of
/// the line, and the read descriptor's terminal, if it is one, is in raw mode;
/// both are put back on destruction. The descriptors are never closed.
/// End of input, a read or write error, a stall beyond the limit, a drain
/// beyond its bound or (on a serial port) a dropped DCD is a lost carrier,
/// for good. A signal that ends the call (SIGINT, SIGTERM, SIGHUP, recorded
/// since the line was opened) stops the output at once: every wait for the
/// caller to take output ends on it, what is queued is dropped, and nothing
/// more is sent (Send takes nothing), while input and carrier stay as they
/// are for the door to end the call.
class DescriptorLine final : public Line {
 public:
  DescriptorLine(int readFd, int writeFd, LineTimeouts timeouts = {});
  ~DescriptorLine() override;
  DescriptorLine(const DescriptorLine&) = delete;
  DescriptorLine& operator=(const DescriptorLine&) = delete;

  size_t Send(std::string_view bytes) override;
  bool Flush() override;
  bool ByteWaiting() override;
  int Receive() override;
  bool Carrier() override;
  bool TakeBreak() override;
  void PurgeInput() override;
  void PurgeOutput() override;
  int InitDriver() override;
  void DeinitDriver() override;
  void SetFlowControl(bool on) override;
  int PollFd() const override;
  void SetOutputForm(const LineOutputForm& form) override;
  std::vector<CursorPosition> AwaitCursorReports(size_t count, double seconds) override;
  void OpenTelnetSession(double seconds) override;
  std::optional<WindowSize> ReportedWindowSize() const override;
  void AwaitOutputTaken(double seconds, bool askTerminal) override;

 private:
  /// Bounds of one drain of the output queue.
  struct DrainBounds {
    double stallSeconds;   // no byte accepted for this long: lost
    double totalSeconds;   // the whole drain gives up after this: lost
    bool waitWhileHeld;    // wait for ^Q instead of returning while held
  };
  enum class WriteOutcome {
    kWroteAll,   // the descriptor took everything offered
    kWrotePart,  // it took some and is full now
    kNoRoom,     // it took nothing: full
    kFailed,
  };

  bool Usable() const { return !lost_ && !closed_; }
  /// True once a signal that ends the call has been recorded since the line
  /// was opened (or was waiting then), taken by the door or not.
  bool Signalled() const;
  /// The bounds of a drain while the call goes on, by the bytes queued now.
  DrainBounds LiveBounds(bool waitWhileHeld) const;
  /// The bounds of the last drain when the line is let go.
  DrainBounds CloseBounds() const;
  /// True when a look at the descriptor found no input a moment ago.
  bool LookedLately() const;
  bool Terminal() const { return kind_ == LineKind::kSerialPort || kind_ == LineKind::kTerminal; }
  /// Reads, without waiting, what is available into the input queue, at most
  /// kPumpReadLimit bytes.
  void Pump();
  /// Pumps input and waits for more until done() or seconds have passed,
  /// the line is lost or a signal ends the call.
  template <class Done>
  void PumpUntil(double seconds, Done done);
  /// Passes received bytes through the filters into the input queue.
  void Accept(std::string_view raw);
  /// Writes the queue out within bounds; false when the line is lost or a
  /// signal dropped the queue.
  bool Drain(const DrainBounds& bounds);
  /// One write of the queue's head.
  WriteOutcome WriteSome(size_t most = std::numeric_limits<size_t>::max());
  /// Waits up to seconds for room to write (when wanted), for input or for
  /// a signal.
  void WaitForRoomOrInput(double seconds, bool wantRoom);
  void MarkLost();
  /// Waits up to seconds until a serial port's kernel queue is empty.
  void AwaitPortQueueEmpty(double seconds);

  const int readFd_;
  const int writeFd_;
  const LineKind kind_;
  const bool writeToSocket_;
  const size_t sendFlushThreshold_;
  const bool eagerWrites_;  // a terminal: see kTerminalWriteEvery
  const LineTimeouts timeouts_;
  const SignalWatch signals_;  // a signal since the line was opened ends its output
  RawTerminal raw_;
  NonBlocking readNonBlocking_;
  NonBlocking writeNonBlocking_;
  TelnetFilter telnet_;
  EnterFilter enter_;
  LineOutputForm form_;
  Utf8InputDecoder utf8_;
  CursorReportFilter cursorReport_;
  bool awaitingReport_ = false;
  std::string formed_;  // Send's bytes in the line's form, before telnet escaping
  ByteQueue input_;  // received, filtered and not yet taken by Receive
  ByteQueue output_;
  bool lost_ = false;
  bool closed_ = false;       // DeinitDriver was called
  bool lineFlow_ = false;     // XON/XOFF done here (not by a terminal driver)
  bool held_ = false;         // ^S received, output waits for ^Q
  bool breakSeen_ = false;
  size_t queuedSinceWriteTry_ = 0;  // bytes Send queued since its last write without a wait
  double lastEmptyLook_ = -std::numeric_limits<double>::infinity();  // monotonic seconds
};

}  // namespace nelk

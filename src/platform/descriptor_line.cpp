// A caller's line on open descriptors: input pumped without waiting, output queued, carrier watched.
#include "platform/descriptor_line.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <limits>

#include "platform/signals.h"

namespace nelk {
namespace {

constexpr char kBreakC = 3;   // ^C
constexpr char kBreakK = 11;  // ^K
constexpr char kXon = 17;     // ^Q
constexpr char kXoff = 19;    // ^S
// Received and unread; beyond it input stays in the kernel. The queue holds
// at most about twice this (the read front is dropped as it is appended to),
// however long a caller sends without a pause.
constexpr size_t kInputLimit = 64 * 1024;
constexpr size_t kReadChunk = 4096;
constexpr size_t kWriteChunk = 256 * 1024;
constexpr double kWaitSliceSeconds = 1.0;
constexpr double kForever = std::numeric_limits<double>::infinity();
// Asks a terminal where its cursor is; it answers once it has read all before.
constexpr std::string_view kCursorPositionRequest = "\x1b[6n";
// How often a serial port's queue is looked at while the door waits for it
// to empty: a look is one ioctl, the queue empties at the line's speed.
constexpr double kPortQueueLookSeconds = 0.01;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool TryAgain(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

bool DcdUp(int fd) {
  int bits = 0;
  return ioctl(fd, TIOCMGET, &bits) == 0 && (bits & TIOCM_CAR) != 0;
}

}  // namespace

DescriptorLine::DescriptorLine(int readFd, int writeFd, LineTimeouts timeouts)
    : readFd_(readFd),
      writeFd_(writeFd),
      kind_(ClassifyDescriptor(readFd)),
      writeToSocket_(IsSocket(writeFd)),
      sendFlushThreshold_(kind_ == LineKind::kSerialPort ? kSerialSendFlushThreshold
                                                         : kSendFlushThreshold),
      eagerWrites_(kind_ == LineKind::kTerminal || kind_ == LineKind::kSerialPort),
      timeouts_(timeouts),
      raw_(readFd),
      readNonBlocking_(readFd),
      writeNonBlocking_(writeFd) {}

DescriptorLine::~DescriptorLine() {
  if (Usable()) Drain(CloseBounds());
}

size_t DescriptorLine::Send(std::string_view bytes) {
  if (!Usable() || Signalled()) return 0;
  const size_t queuedBefore = output_.size();
  if (kind_ != LineKind::kTelnet) {
    AppendForLine(output_.Tail(), bytes, form_);
  } else if (form_.charset == LineCharset::kCp437 && !form_.ansiClear) {
    AppendTelnetData(output_.Tail(), bytes);
  } else {
    formed_.clear();  // the form first, then the telnet escaping of its bytes
    AppendForLine(formed_, bytes, form_);
    AppendTelnetData(output_.Tail(), formed_);
  }
  if (held_ && output_.size() > kHeldOutputLimit) {
    Drain(LiveBounds(true));
  } else if (output_.size() > sendFlushThreshold_) {
    Drain(LiveBounds(false));
  } else if (eagerWrites_ && !held_ && !lineFlow_) {
    // A terminal's kernel buffer holds a few KiB only: one write without a
    // wait for every 8 KiB queued keeps its reader fed while the door forms
    // more text (a try for every small text would mostly find no room). The
    // text of this Send stays queued: the last text before a prompt's wait
    // (the prompt) reaches the caller only in that wait, after the door has
    // cleared the input, so that no answer typed to it is cleared.
    queuedSinceWriteTry_ += output_.size() - queuedBefore;
    if (queuedSinceWriteTry_ >= kTerminalWriteEvery && queuedBefore > 0) {
      queuedSinceWriteTry_ = 0;
      if (WriteSome(queuedBefore) == WriteOutcome::kFailed) MarkLost();
    }
  }
  return Usable() && !Signalled() ? bytes.size() : 0;
}

bool DescriptorLine::Flush() {
  if (!Usable()) return false;
  lastEmptyLook_ = -kForever;  // a wait for input may follow: the next look asks the kernel
  queuedSinceWriteTry_ = 0;     // the output after a wait is a new text: see Send
  return Drain(LiveBounds(false));
}

bool DescriptorLine::ByteWaiting() {
  if (!Usable()) return false;
  if (!input_.empty() || !LookedLately()) Pump();
  return !input_.empty();
}

bool DescriptorLine::LookedLately() const { return Now() - lastEmptyLook_ < kInputLookSeconds; }

bool DescriptorLine::Signalled() const { return signals_.Signalled(); }

DescriptorLine::DrainBounds DescriptorLine::LiveBounds(bool waitWhileHeld) const {
  const double queued = static_cast<double>(output_.size());
  return {timeouts_.stallSeconds, timeouts_.stallSeconds + queued / timeouts_.floorBytesPerSecond,
          waitWhileHeld};
}

DescriptorLine::DrainBounds DescriptorLine::CloseBounds() const {
  return {timeouts_.closeSeconds, timeouts_.closeSeconds, true};
}

int DescriptorLine::Receive() {
  if (!ByteWaiting()) return -1;
  const auto byte = static_cast<unsigned char>(input_.Pending().front());
  input_.Consume(1);
  return byte;
}

bool DescriptorLine::Carrier() {
  if (!Usable()) return false;
  Pump();
  if (kind_ == LineKind::kSerialPort && Usable() && !DcdUp(readFd_)) MarkLost();
  return Usable();
}

bool DescriptorLine::TakeBreak() {
  if (Usable()) Pump();
  const bool seen = breakSeen_;
  breakSeen_ = false;
  return seen;
}

void DescriptorLine::PurgeInput() {
  if (Usable()) Pump();
  input_.Clear();
  breakSeen_ = false;
  if (Terminal()) tcflush(readFd_, TCIFLUSH);
}

void DescriptorLine::PurgeOutput() {
  output_.Clear();
  if (isatty(writeFd_)) tcflush(writeFd_, TCOFLUSH);
}

int DescriptorLine::InitDriver() {
  closed_ = false;
  return kDriverRevision;
}

void DescriptorLine::DeinitDriver() {
  if (Usable()) Drain(CloseBounds());
  output_.Clear();
  closed_ = true;
}

void DescriptorLine::SetFlowControl(bool on) {
  if (!Terminal()) {
    lineFlow_ = on;
    if (!on) held_ = false;
    return;
  }
  // The terminal driver holds and releases its own output.
  termios& settings = raw_.settings();
  settings.c_iflag = on ? (settings.c_iflag | IXON) : (settings.c_iflag & ~tcflag_t{IXON});
  if (kind_ == LineKind::kSerialPort) {
    settings.c_cflag =
        on ? (settings.c_cflag | CRTSCTS) : (settings.c_cflag & ~tcflag_t{CRTSCTS});
  }
  raw_.Apply();
}

int DescriptorLine::PollFd() const { return Usable() ? readFd_ : -1; }

void DescriptorLine::Pump() {
  std::array<char, kReadChunk> buffer;  // filled by read() only as far as it says
  size_t taken = 0;
  while (!lost_ && input_.size() < kInputLimit && taken < kPumpReadLimit) {
    const ssize_t n = read(readFd_, buffer.data(), buffer.size());
    if (n > 0) {
      taken += static_cast<size_t>(n);
      Accept(std::string_view(buffer.data(), static_cast<size_t>(n)));
      // Until EAGAIN, so that a hang-up right behind the data is seen now;
      // past the limit the rest waits for the next look.
      continue;
    }
    // End of input is a hang-up on every kind of line: a pipe or socket
    // closed, a terminal whose other end went away.
    if (n < 0 && TryAgain(errno)) {
      lastEmptyLook_ = Now();
      return;
    }
    MarkLost();
  }
}

void DescriptorLine::SetOutputForm(const LineOutputForm& form) { form_ = form; }

void DescriptorLine::OpenTelnetSession(double seconds) {
  if (kind_ != LineKind::kTelnet || !Usable()) return;
  // The commands go out as they are: Send would double their IACs.
  const size_t before = telnet_.Negotiations();
  output_.Tail().append(kTelnetSessionOpening);
  if (!Flush()) return;
  PumpUntil(seconds, [&] { return telnet_.Negotiations() - before >= kTelnetSessionReplies; });
}

template <class Done>
void DescriptorLine::PumpUntil(double seconds, Done done) {
  const double deadline = Now() + seconds;
  while (Usable() && !Signalled()) {
    Pump();
    const double left = deadline - Now();
    if (done() || left <= 0) return;
    WaitForRoomOrInput(left, false);
  }
}

std::vector<CursorPosition> DescriptorLine::AwaitCursorReports(size_t count, double seconds) {
  awaitingReport_ = true;
  cursorReport_.Expect(true);
  std::vector<CursorPosition> reports;
  PumpUntil(seconds, [&] {
    for (const CursorPosition& report : cursorReport_.TakeReports()) {
      if (reports.size() < count) reports.push_back(report);
    }
    return reports.size() >= count;
  });
  cursorReport_.Expect(false);
  awaitingReport_ = false;
  Accept("");  // what had begun to look like an answer and was none
  return reports;
}

std::optional<WindowSize> DescriptorLine::ReportedWindowSize() const {
  return telnet_.ReportedWindowSize();  // fed on a telnet line only
}

void DescriptorLine::AwaitOutputTaken(double seconds, bool askTerminal) {
  if (!Terminal() || !Usable() || Signalled()) return;
  // The slave of a pseudo-terminal sees nothing of what its master has not
  // read yet: only the terminal on the master can say it has read it all.
  const bool ask = askTerminal && kind_ == LineKind::kTerminal;
  if (ask && Send(kCursorPositionRequest) != kCursorPositionRequest.size()) return;
  if (!Flush()) return;
  if (ask) {
    AwaitCursorReports(1, seconds);
  } else if (kind_ == LineKind::kSerialPort) {
    AwaitPortQueueEmpty(seconds);
  }
}

void DescriptorLine::AwaitPortQueueEmpty(double seconds) {
  const double deadline = Now() + seconds;
  int queued = 0;
  while (Usable() && !Signalled() && ioctl(writeFd_, TIOCOUTQ, &queued) == 0 && queued > 0) {
    const double left = deadline - Now();
    if (left <= 0) return;
    WaitForRoomOrInput(std::min(left, kPortQueueLookSeconds), false);
  }
}

void DescriptorLine::Accept(std::string_view raw) {
  std::string data = kind_ == LineKind::kTelnet ? telnet_.Feed(raw) : std::string(raw);
  if (awaitingReport_ || raw.empty()) data = cursorReport_.Feed(data);
  if (form_.charset == LineCharset::kUtf8) data = utf8_.Feed(data);
  std::string& input = input_.Tail();
  for (const char c : data) {
    if (!enter_.Keep(c)) continue;
    if (lineFlow_ && (c == kXoff || c == kXon)) {
      held_ = c == kXoff;
      continue;
    }
    if (c == kBreakC || c == kBreakK) breakSeen_ = true;
    input.push_back(c);
  }
}

bool DescriptorLine::Drain(const DrainBounds& bounds) {
  const double start = Now();
  double lastProgress = start;
  while (!output_.empty() && !lost_) {
    // The call ends on the signal: what the caller has not taken is dropped.
    if (Signalled()) {
      output_.Clear();
      return false;
    }
    if (lineFlow_) Pump();  // a ^S or ^Q that arrived meanwhile
    if (lost_) break;
    if (held_ && !bounds.waitWhileHeld) return true;
    if (!held_) {
      const WriteOutcome outcome = WriteSome();
      if (outcome == WriteOutcome::kFailed) {
        MarkLost();
        break;
      }
      if (outcome != WriteOutcome::kNoRoom) lastProgress = Now();
      // After a partial write the descriptor is full: the next write would
      // only fail, so the wait for room comes straight away.
      if (outcome == WriteOutcome::kWroteAll) continue;
    }
    const double now = Now();
    const double left = std::min(bounds.stallSeconds - (now - lastProgress),
                                 bounds.totalSeconds - (now - start));
    if (left <= 0) {
      MarkLost();
      break;
    }
    WaitForRoomOrInput(std::min(left, kWaitSliceSeconds), !held_);
  }
  return !lost_;
}

DescriptorLine::WriteOutcome DescriptorLine::WriteSome(size_t most) {
  const size_t size = std::min({output_.size(), kWriteChunk, most});
  const char* const head = output_.Pending().data();
  const ssize_t n = writeToSocket_ ? send(writeFd_, head, size, MSG_NOSIGNAL)
                                   : write(writeFd_, head, size);
  if (n > 0) {
    output_.Consume(static_cast<size_t>(n));
    return static_cast<size_t>(n) == size ? WriteOutcome::kWroteAll : WriteOutcome::kWrotePart;
  }
  // EAGAIN (and EINTR): no room now. EPIPE, ECONNRESET, EIO and the rest:
  // the caller is gone.
  return n < 0 && TryAgain(errno) ? WriteOutcome::kNoRoom : WriteOutcome::kFailed;
}

void DescriptorLine::WaitForRoomOrInput(double seconds, bool wantRoom) {
  // Input is watched too, so that a hang-up or a ^Q ends the wait; not when
  // the input queue is full, or a pending byte would make the wait spin.
  const bool wantInput = input_.size() < kInputLimit;
  std::array<pollfd, 3> fds{};
  nfds_t count = 0;
  if (wantRoom) fds[count++] = {writeFd_, POLLOUT, 0};
  const pollfd* in = nullptr;
  if (wantInput) {
    // One descriptor both ways is one entry: a terminal is then asked once.
    if (count == 0 || readFd_ != writeFd_) fds[count++] = {readFd_, 0, 0};
    fds[count - 1].events |= POLLIN;
    in = &fds[count - 1];
  }
  // A signal that ends the call ends the wait too, also one that came just
  // before it began (poll ignores the entry when there is no such descriptor).
  fds[count++] = {SignalWakeFd(), POLLIN, 0};
  const int ms = static_cast<int>(seconds * 1000.0) + 1;
  if (poll(fds.data(), count, ms) <= 0) return;
  if (in != nullptr && (in->revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) Pump();
}

void DescriptorLine::MarkLost() {
  lost_ = true;
  held_ = false;
  output_.Clear();
}

}  // namespace nelk

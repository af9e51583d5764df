// The real local console: standard input and output, or the controlling terminal.
#include "platform/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string>

#include "platform/byte_queue.h"
#include "platform/line_kind.h"
#include "platform/locale_charset.h"
#include "platform/non_blocking.h"
#include "platform/signals.h"
#include "platform/terminal_mode.h"
#include "shared/cp437.h"
#include "terminal/console_filter.h"

namespace nelk {
namespace {

// Output waits this long at most for a screen that takes nothing (a stopped
// pipe reader) before it is dropped: the sysop's screen never holds up a call.
constexpr int kStallMs = 5000;
constexpr size_t kFlushThreshold = 16 * 1024;
// Keys typed and not yet read; beyond it input stays in the kernel, so that
// a keyboard that never stops (a pipe of endless input) holds no more.
constexpr size_t kKeyLimit = 64 * 1024;

// Closes a descriptor the console opened for itself, after everything that
// still uses it (raw mode, flags) has been put back.
class OwnedFd {
 public:
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd() {
    if (fd_ >= 0) close(fd_);
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;

 private:
  int fd_;
};

class TerminalConsole final : public Console {
 public:
  // ownedFd >= 0 is closed with the console (the controlling terminal opened
  // for it); standard input and output are never closed.
  TerminalConsole(int inFd, int outFd, int ownedFd)
      : owned_(ownedFd),
        inFd_(inFd),
        outFd_(outFd),
        rawIn_(inFd) {
    if (outFd != inFd && isatty(outFd) && !SameEndpoint(inFd, outFd)) rawOut_.emplace(outFd);
    // A UTF-8 terminal shows the code page's characters and types UTF-8.
    utf8Out_ = isatty(outFd) && LocaleIsUtf8();
    // Only there are the bytes 128 to 159 letters; elsewhere they are controls.
    filter_ = ConsoleFilter(utf8Out_ ? ConsoleHighBytes::kCp437ToUtf8 : ConsoleHighBytes::kRaw);
    utf8In_ = isatty(inFd) && LocaleIsUtf8();
  }
  ~TerminalConsole() override {
    Flush();
  }
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void Write(std::string_view bytes) override {
    if (outDead_) return;
    // Every byte for the screen passes the filter, the door's own sequences
    // too: what an item or a switch holds never drives the sysop's terminal.
    if (utf8Out_) {
      shown_.clear();
      filter_.Feed(bytes, shown_);
      out_.append(Cp437ToUtf8(shown_));
    } else {
      filter_.Feed(bytes, out_);
    }
    if (out_.size() >= kFlushThreshold) Flush();
  }

  void Flush() override {
    size_t done = 0;
    while (done < out_.size() && !outDead_) {
      const ssize_t n = write(outFd_, out_.data() + done, out_.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        // A signal that ends the call ends the wait: the rest is dropped.
        if (Signalled() || !WaitForRoom()) break;
      } else {
        outDead_ = true;  // a hung-up terminal or a closed pipe: drop the screen
      }
    }
    out_.clear();
  }

  bool KeyWaiting() override {
    Pump();
    return !keys_.empty();
  }

  int ReadKey() override {
    Pump();
    if (keys_.empty()) return -1;
    const auto key = static_cast<unsigned char>(keys_.Pending().front());
    keys_.Consume(1);
    return key;
  }

  void FlushKeys() override {
    Pump();
    keys_.Clear();
  }

  bool Closed() override {
    Pump();
    return inClosed_ && keys_.empty();
  }

  int PollFd() const override { return inClosed_ ? -1 : inFd_; }

 private:
  bool Signalled() const { return signals_.Signalled(); }

  // Waits for the screen to take output; false (and the screen is dropped)
  // when it takes nothing for the stall limit or has gone away. A signal that
  // ends the call ends the wait too.
  bool WaitForRoom() {
    std::array<pollfd, 2> fds{{{outFd_, POLLOUT, 0}, {SignalWakeFd(), POLLIN, 0}}};
    const int ready = poll(fds.data(), fds.size(), kStallMs);
    if (ready > 0 && (fds[0].revents & POLLOUT) != 0) return true;
    if (ready > 0 && Signalled()) return false;
    outDead_ = true;
    return false;
  }

  // Takes in the keys that wait, without waiting, as far as the key limit.
  void Pump() {
    while (!inClosed_ && keys_.size() < kKeyLimit) {
      pollfd p{inFd_, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return;
      char buffer[256];
      const ssize_t n = read(inFd_, buffer, sizeof buffer);
      if (n > 0) {
        const std::string_view typed(buffer, static_cast<size_t>(n));
        if (utf8In_) {
          keys_.Tail().append(keyDecoder_.Decode(typed));
        } else {
          keys_.Tail().append(typed);
        }
      } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
      } else {
        inClosed_ = true;  // end of input or a hung-up terminal
      }
    }
  }

  OwnedFd owned_;
  int inFd_;
  int outFd_;
  const SignalWatch signals_;
  RawTerminal rawIn_;
  std::optional<RawTerminal> rawOut_;
  NonBlocking nonBlockingOut_{outFd_};
  ConsoleFilter filter_;
  std::string shown_;  // the filtered bytes before their conversion to UTF-8
  std::string out_;
  ByteQueue keys_;
  bool utf8Out_ = false;
  bool utf8In_ = false;
  Utf8KeyDecoder keyDecoder_;
  bool outDead_ = false;
  bool inClosed_ = false;
};

}  // namespace

std::unique_ptr<Console> OpenLocalConsole() {
  return std::make_unique<TerminalConsole>(STDIN_FILENO, STDOUT_FILENO, -1);
}

std::unique_ptr<Console> OpenSysopConsole(int lineFd) {
  // /dev/tty itself reports a device of its own, so the line is recognised as
  // the controlling terminal by its session instead.
  if (lineFd >= 0 && isatty(lineFd) && tcgetsid(lineFd) == getsid(0)) {
    return std::make_unique<NullConsole>();
  }
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return std::make_unique<NullConsole>();
  return std::make_unique<TerminalConsole>(tty, tty, tty);
}

}  // namespace nelk

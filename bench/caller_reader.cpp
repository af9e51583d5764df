// The benchmark's caller end of a line: 64 KiB reads until a marker or a byte count, timed.
//
//   caller_reader FD marker HEX SECONDS    until the bytes HEX have arrived
//   caller_reader FD bytes N SECONDS       until N bytes have arrived
//   caller_reader FD plain N SECONDS       the same with nothing kept or looked at
//
// FD is a pty master or a socket inherited from bench.py, which sends the
// caller's keys or starts the writer once this program has written "ready"
// on standard output. Reading is a blocking read() of 64 KiB at a time into
// the bytes kept; the marker is looked for in the new bytes only (and the
// marker's length less one before them). At the end it writes one line,
//
//   STATUS FIRST LAST COUNT END FIRSTCOUNT
//
// STATUS ok, timeout or ended (end of file, or EIO of a pty whose other side
// closed); FIRST and LAST the CLOCK_MONOTONIC seconds (Python's perf_counter)
// after the read that brought the first byte and the one that completed the
// wait; COUNT the bytes received; END the offset just past the marker or the
// count; FIRSTCOUNT the bytes of that first read. The COUNT bytes follow the
// line, except in plain mode. The status flags of the open file description
// (O_NONBLOCK, shared with bench.py) are restored before.
//
// Exit status 0 when the line and the bytes were written (whatever STATUS
// says), 1 when standard output failed, 2 for a usage error or a descriptor
// that cannot be used.
#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kReadSize = 64 * 1024;
// The bytes kept are made ready before "ready" (zeroed, so every page is
// mapped): growing them or taking page faults inside the timed span would
// slow this reader down against the plain loop.
constexpr size_t kKeptAtStart = 4 * 1024 * 1024;

volatile sig_atomic_t timedOut = 0;

void OnAlarm(int) { timedOut = 1; }

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// What one wait is for.
struct Wait {
  std::string mode;    // marker, bytes or plain
  std::string marker;  // the bytes looked for (marker mode)
  size_t count = 0;    // the bytes waited for (bytes and plain modes)
};

// How the wait ended.
struct Outcome {
  const char* status = "ok";
  double first = 0;
  double last = 0;
  size_t count = 0;
  size_t end = 0;
  size_t firstCount = 0;
};

/// The bytes of a hex string; exits with status 2 on a malformed one.
std::string FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) {
    std::fprintf(stderr, "caller_reader: odd hex marker\n");
    std::exit(2);
  }
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    bytes += static_cast<char>(std::strtoul(std::string(hex.substr(i, 2)).c_str(), nullptr, 16));
  }
  return bytes;
}

/// Arms SIGALRM for the deadline, then every 50 ms: a blocking read() is
/// interrupted (no SA_RESTART) even when the first alarm came just before it.
void ArmTimeout(double seconds) {
  struct sigaction action{};
  action.sa_handler = OnAlarm;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  itimerval timer{};
  const auto whole = static_cast<time_t>(seconds);
  timer.it_value.tv_sec = whole;
  timer.it_value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(whole)) * 1e6);
  if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0) timer.it_value.tv_usec = 1;
  timer.it_interval.tv_usec = 50000;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

/// One read of at most kReadSize bytes to `into`: the bytes read, 0 at the
/// end of the line, -1 when the deadline passed.
ssize_t ReadOnce(int fd, char* into) {
  for (;;) {
    if (timedOut) return -1;
    const ssize_t got = read(fd, into, kReadSize);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    return 0;  // EIO: a pty whose other side has gone, or a reset socket
  }
}

/// Counts one read's result into `out`: false, with the status set, when
/// the read brought nothing (the end of the line, or the deadline).
bool Counted(Outcome& out, ssize_t got) {
  if (got <= 0) {
    out.status = got == 0 ? "ended" : "timeout";
    return false;
  }
  if (out.count == 0) {
    out.first = MonotonicSeconds();
    out.firstCount = static_cast<size_t>(got);
  }
  out.count += static_cast<size_t>(got);
  return true;
}

/// The plain loop the check compares with: reads into one buffer, keeps
/// nothing, looks at nothing but the count.
Outcome ReadPlain(int fd, size_t count) {
  std::vector<char> buffer(kReadSize);
  Outcome out;
  while (out.count < count) {
    if (!Counted(out, ReadOnce(fd, buffer.data()))) return out;
  }
  out.last = MonotonicSeconds();
  out.end = count;
  return out;
}

using MarkerSearch = std::boyer_moore_horspool_searcher<std::string::const_iterator>;

/// Where the wait is complete in the first `size` bytes kept, of which
/// those from `fresh` on are new; 0 while it is not. The search skips ahead
/// by up to the marker's length: memmem() looks at every byte, and over a
/// socket, whose reads bring 64 KiB at a time, that alone cost this reader
/// a quarter of the plain loop's throughput.
size_t CompleteAt(const Wait& wait, const MarkerSearch& search, const std::vector<char>& kept,
                  size_t fresh, size_t size) {
  if (wait.mode == "bytes") return size >= wait.count ? wait.count : 0;
  const size_t length = wait.marker.size();
  const size_t from = fresh >= length ? fresh - (length - 1) : 0;
  const char* end = kept.data() + size;
  const char* at = std::search(kept.data() + from, end, search);
  return at == end ? 0 : static_cast<size_t>(at - kept.data()) + length;
}

/// Reads into `kept` (made ready by the caller, grown if need be, read
/// into in place) until the wait is complete.
Outcome ReadKept(int fd, const Wait& wait, std::vector<char>& kept) {
  const MarkerSearch search(wait.marker.begin(), wait.marker.end());
  Outcome out;
  for (;;) {
    if (kept.size() - out.count < kReadSize) kept.resize(kept.size() * 2);
    const size_t fresh = out.count;
    if (!Counted(out, ReadOnce(fd, kept.data() + out.count))) return out;
    out.end = CompleteAt(wait, search, kept, fresh, out.count);
    if (out.end != 0) {
      out.last = MonotonicSeconds();
      return out;
    }
  }
}

/// Writes all of the bytes to standard output; false when that fails.
bool WriteAll(const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t put = write(1, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

/// The wait the arguments name; exits with status 2 when they name none.
Wait WaitOf(const std::string& mode, const char* what) {
  Wait wait;
  wait.mode = mode;
  if (mode == "marker") {
    wait.marker = FromHex(what);
  } else if (mode == "bytes" || mode == "plain") {
    wait.count = std::strtoull(what, nullptr, 10);
  }
  if (wait.marker.empty() && wait.count == 0) {
    std::fprintf(stderr, "caller_reader: nothing to wait for\n");
    std::exit(2);
  }
  return wait;
}

/// Writes the result line and, but in plain mode, the bytes; false when that fails.
bool Report(const Wait& wait, const Outcome& out, const std::vector<char>& kept) {
  char line[160];
  const int length = std::snprintf(line, sizeof line, "%s %.9f %.9f %zu %zu %zu\n", out.status,
                                   out.first, out.last, out.count, out.end, out.firstCount);
  return WriteAll(line, static_cast<size_t>(length)) &&
         (wait.mode == "plain" || WriteAll(kept.data(), out.count));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s FD marker HEX|bytes N|plain N SECONDS\n", argv[0]);
    return 2;
  }
  const int fd = std::atoi(argv[1]);
  const Wait wait = WaitOf(argv[2], argv[3]);
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    std::perror("caller_reader: descriptor");
    return 2;
  }
  std::vector<char> kept;
  if (wait.mode != "plain") kept.resize(std::max(kKeptAtStart, wait.count + kReadSize));
  if (!WriteAll("ready\n", 6)) return 2;
  ArmTimeout(std::atof(argv[4]));
  const Outcome out = wait.mode == "plain" ? ReadPlain(fd, wait.count) : ReadKept(fd, wait, kept);
  const itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  fcntl(fd, F_SETFL, flags);
  return Report(wait, out, kept) ? 0 : 1;
}

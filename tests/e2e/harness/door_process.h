// The door (or any program) run as a BBS runs it for one caller, seen from the caller's and the sysop's side.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "harness/child_spawn.h"
#include "harness/exit_status.h"
#include "harness/unique_fd.h"

namespace nelk {

/// How the program is connected. Descriptor 2 is always a pipe whose bytes
/// the harness keeps as diagnostics. Every kind runs in a session of its own.
enum class LineKind {
  /// No caller: descriptors 0 and 1 are the slave of a pseudo-terminal that
  /// is the controlling terminal; the harness holds the master, the sysop's
  /// terminal (local screen and keyboard).
  kLocalPty,
  /// No caller: descriptor 0 is a pipe from the harness (the keyboard),
  /// descriptor 1 a pipe to it (the local screen); no controlling terminal.
  kLocalPipes,
  /// A stdio door (-P0): descriptors 0 and 1 are the slave of a
  /// pseudo-terminal that is the controlling terminal; the harness holds the
  /// master, the caller's side. There is no local screen.
  kStdioPty,
  /// A telnet door (-P3): descriptor 3 is the accepted end of a loopback TCP
  /// connection, the harness keeps the client end (the caller's side).
  /// Descriptors 0 and 1 are the slave of a pseudo-terminal that is the
  /// controlling terminal: the sysop's console, seen at the master.
  kTelnetSocket,
  /// As kTelnetSocket, but without any terminal: no controlling terminal,
  /// descriptor 0 is /dev/null and descriptor 1 a pipe, whose bytes are kept
  /// as the local screen's transcript.
  kTelnetSocketNoTerminal,
};

/// The programs as built with the tests (else found on PATH).
#ifdef NELK_BINARY
inline constexpr const char* kDoorBinary = NELK_BINARY;
#else
inline constexpr const char* kDoorBinary = "nelk";
#endif
#ifdef NELKKEY_BINARY
inline constexpr const char* kBuilderBinary = NELKKEY_BINARY;
#else
inline constexpr const char* kBuilderBinary = "nelkkey";
#endif
#ifdef NELKDROP_BINARY
inline constexpr const char* kLauncherBinary = NELKDROP_BINARY;
#else
inline constexpr const char* kLauncherBinary = "nelkdrop";
#endif

/// The descriptor number the telnet kinds give the socket.
inline constexpr int kTelnetLineFd = 3;

/// The two transcripts: what the caller received, and the local screen.
enum class Side { kCaller, kLocal };

/// How to start the program.
struct DoorOptions {
  LineKind line = LineKind::kLocalPty;
  /// The switches, one argument each (the door joins them with blanks).
  std::vector<std::string> args;
  /// Variables set for the child over the harness's environment. Variables
  /// of the harness whose names begin with NELK are never passed on.
  std::vector<std::pair<std::string, std::string>> env;
  /// The starting directory; empty: the harness's own.
  std::string workDir;
  /// The executable; the door by default.
  std::string program = kDoorBinary;
};

/// How ReadUntilExitSlowly reads the caller's side: a slow reader.
struct SlowReader {
  size_t bytesPerRead = 300;
  std::chrono::milliseconds interval{50};  // between two reads
  bool answersCursorRequests = true;       // as a terminal does, ESC [6n with a report
};

/// One running program and the harness's ends of its line and console. Every
/// wait is bounded; while the harness waits, it keeps reading everything the
/// child writes (caller side, local screen, diagnostics), so the child never
/// blocks on a full pipe, socket or terminal. The destructor kills (SIGKILL)
/// and reaps a child that still runs.
class DoorProcess {
 public:
  using Duration = std::chrono::milliseconds;

  /// Starts the program; throws std::runtime_error when it cannot be started
  /// (no terminal or socket to be had, exec failure).
  explicit DoorProcess(const DoorOptions& options);
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  pid_t pid() const { return pid_; }
  /// True for the kinds with a caller (kStdioPty and the telnet kinds).
  bool HasCaller() const { return caller_.present; }
  /// The port of the harness's end of the caller's TCP connection, at which
  /// the door sees its caller; 0 for a line that is no TCP socket.
  int CallerPort() const { return callerPort_; }

  /// Sends bytes from the caller (the client socket, the pty master); in the
  /// local kinds from the local keyboard. False when they could not all be
  /// written within 5 seconds or that side is closed.
  bool Send(std::string_view bytes);
  /// Sends bytes from the local keyboard (pty master or stdin pipe). False
  /// when there is no keyboard or it is closed, or on a 5-second stall.
  bool SendLocal(std::string_view bytes);

  /// Reads until expected appears in the side's transcript after the place
  /// where the previous successful ReadUntil of that side matched, and moves
  /// that place past the match. Fails (with both transcripts and the
  /// diagnostics in the message) on timeout, or at once when the side has
  /// ended without it.
  ::testing::AssertionResult ReadUntil(Side side, std::string_view expected, Duration timeout);
  /// Keeps reading all sides for the given time.
  void Drain(Duration duration);

  /// Everything received so far from the caller's side.
  const std::string& CallerBytes() const { return caller_.received; }
  /// Everything the local screen received so far.
  const std::string& LocalScreenBytes() const { return local_.received; }
  /// Everything the child wrote to descriptor 2 so far.
  const std::string& DiagnosticBytes() const { return diagnostics_.received; }
  /// The transcripts and diagnostics, escaped, for failure messages.
  std::string Describe() const;

  /// The settings of the side's terminal now (nullopt: no terminal there, or
  /// closed); a pty master shows what the child set on the slave.
  std::optional<termios> TerminalSettings(Side side) const;
  /// The settings of the side's terminal as they were before the child ran.
  const std::optional<termios>& InitialTerminalSettings(Side side) const;

  /// The caller hangs up: the client socket or the caller's pty master is
  /// closed (what is readable is kept first). In the local kinds, closes the
  /// keyboard: the pty master, or the stdin pipe.
  void HangUp();
  /// Waits for the end of the child, reading all the while, then reads what
  /// is left. nullopt when it still runs after the timeout. Later calls give
  /// the same status.
  std::optional<ExitStatus> WaitExit(Duration timeout);
  /// Reads the caller's side as a host does that reads the child's terminal
  /// until the child has exited and then no more: waitpid (WNOHANG) before
  /// each read, at most bytesPerRead a read, one read every interval, each
  /// cursor-position request read answered with a report (row 24, column 1)
  /// when the reader answers them. The other sides are not read (but the
  /// diagnostics). Returns the bytes it read before the end (they are kept in
  /// CallerBytes too; what it left is read by a later WaitExit, which gives
  /// the status); nothing when the child still runs after the timeout.
  std::optional<std::string> ReadUntilExitSlowly(const SlowReader& reader, Duration timeout);
  /// Kills the child (SIGKILL, its process group too), reaps it and returns
  /// how it ended (its earlier end, if it had ended already).
  ExitStatus Kill();

 private:
  // One end held by the harness: what it read from it, and how far matched.
  struct Channel {
    UniqueFd fd;        // read end (and write end for a terminal or socket)
    UniqueFd inputFd;   // a separate write end (the stdin pipe), if any
    bool present = false;  // this side exists for the line kind
    bool isTerminal = false;
    bool ended = false;  // end of file or hang-up seen
    std::string received;
    size_t matched = 0;
    std::optional<termios> initialSettings;
  };

  using ChildEnds = std::vector<UniqueFd>;
  // Each gives the harness its end and returns the child's (kept in childEnds).
  void WireLine(LineKind line, ChildSpec& launch, ChildEnds& childEnds);
  int AttachTerminal(Channel& channel, ChildSpec& launch, ChildEnds& childEnds);
  int AttachSocket(Channel& channel, ChildEnds& childEnds);
  int AttachPipeReader(Channel& channel, ChildEnds& childEnds);
  int AttachKeyboardPipe(Channel& channel, ChildEnds& childEnds);

  Channel& ChannelOf(Side side) { return side == Side::kCaller ? caller_ : local_; }
  const Channel& ChannelOf(Side side) const { return side == Side::kCaller ? caller_ : local_; }
  bool WriteTo(Channel& channel, std::string_view bytes);
  /// Reads at most most bytes of the channel, if any wait.
  void ReadSome(Channel& channel, size_t most);
  bool ReadAvailable(Channel& channel);
  bool AnyOpen() const;
  bool Pump(int timeoutMs);
  void DrainRest();
  bool Reap(int flags);

  Channel caller_;
  Channel local_;
  Channel diagnostics_;
  pid_t pid_ = -1;
  int callerPort_ = 0;
  std::optional<ExitStatus> exit_;
};

}  // namespace nelk

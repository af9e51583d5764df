// The door (or any program) run as a BBS runs it for one caller, seen from the caller's and the sysop's side.
#include "harness/door_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "harness/child_spawn.h"
#include "harness/loopback_tcp.h"
#include "harness/printable_bytes.h"
#include "harness/pty_pair.h"
#include "harness/terminal_settings.h"

// POSIX leaves the declaration of environ to the program that uses it.
extern char** environ;

namespace nelk {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds a whole WriteTo call: the deadline is set once at its start and is not extended when some
// bytes get through.
constexpr auto kSendStall = std::chrono::seconds(5);
constexpr auto kReapAfterKill = std::chrono::seconds(10);
// Longest single wait inside the polling loops, so that the child's exit and the deadline are
// looked at again soon even when no bytes come.
constexpr int kSliceMs = 20;

struct PipeEnds {
  UniqueFd read;
  UniqueFd write;
};

PipeEnds MakePipe() {
  int ends[2];
  // Close-on-exec applies to these descriptors; the copies that the child places with dup2 at its
  // own numbers do not inherit the flag and survive exec.
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed: " + std::string(std::strerror(errno)));
  }
  return PipeEnds{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

// ReadAvailable reads until EAGAIN, so a descriptor left blocking would hang it. The flags are
// read first to keep those already set.
void SetNonBlocking(const UniqueFd& fd) {
  if (fd.valid()) ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The harness's environment without its NELK variables, then the test's own.
std::vector<std::string> ChildEnvironment(
    const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    const bool overridden = std::any_of(extra.begin(), extra.end(),
                                        [&](const auto& pair) { return pair.first == name; });
    // An inherited variable that the test also sets is dropped here, since otherwise the name
    // would stand twice in the environment and the program might find the old value first.
    if (!StartsWith(name, "NELK") && !overridden) environment.emplace_back(text);
  }
  for (const auto& [name, value] : extra) environment.push_back(name + "=" + value);
  return environment;
}

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // A deadline already past gives 0; a negative number would make poll wait without end. Less than
  // a millisecond left is also cut to 0, and the callers then loop until the deadline has really
  // passed.
  return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

DoorProcess::DoorProcess(const DoorOptions& options) {
  // A write to a child that has gone must fail here, not kill the tests.
  ::signal(SIGPIPE, SIG_IGN);
  ChildSpec launch;
  launch.program = options.program;
  launch.args = options.args;
  launch.environment = ChildEnvironment(options.env);
  launch.workDir = options.workDir;
  // The child's ends live until the child has them, then close here.
  ChildEnds childEnds;
  WireLine(options.line, launch, childEnds);
  // The spec holds bare descriptor numbers, so childEnds must still own them at the fork. Once the
  // constructor closes this process's copies, the child's exit can show up as end of file on our
  // ends.
  pid_ = SpawnChild(launch);
  for (Channel* channel : {&caller_, &local_, &diagnostics_}) {
    SetNonBlocking(channel->fd);
    SetNonBlocking(channel->inputFd);
  }
}

void DoorProcess::WireLine(LineKind line, ChildSpec& launch, ChildEnds& childEnds) {
  // Positions in launch.fds are the child's descriptor numbers. Each case puts this pipe third,
  // which makes it the child's standard error and keeps diagnostics apart from the screen.
  const int errors = AttachPipeReader(diagnostics_, childEnds);
  switch (line) {
    case LineKind::kLocalPty: {
      const int slave = AttachTerminal(local_, launch, childEnds);
      launch.fds = {slave, slave, errors};
      break;
    }
    case LineKind::kLocalPipes: {
      const int keys = AttachKeyboardPipe(local_, childEnds);
      launch.fds = {keys, AttachPipeReader(local_, childEnds), errors};
      break;
    }
    case LineKind::kStdioPty: {
      const int slave = AttachTerminal(caller_, launch, childEnds);
      launch.fds = {slave, slave, errors};
      break;
    }
    case LineKind::kTelnetSocket: {
      const int server = AttachSocket(caller_, childEnds);
      const int slave = AttachTerminal(local_, launch, childEnds);
      // The terminal serves as descriptors 0 and 1, while the caller's socket arrives as
      // descriptor 3, the number a test has to name in the program's arguments.
      launch.fds = {slave, slave, errors, server};
      break;
    }
    case LineKind::kTelnetSocketNoTerminal: {
      const int server = AttachSocket(caller_, childEnds);
      // Standard input reports end of file at once, and since AttachTerminal is not called the
      // child gets no controlling terminal.
      UniqueFd nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
      const int empty = nothing.get();
      childEnds.push_back(std::move(nothing));
      launch.fds = {empty, AttachPipeReader(local_, childEnds), errors, server};
      break;
    }
  }
}

int DoorProcess::AttachTerminal(Channel& channel, ChildSpec& launch, ChildEnds& childEnds) {
  PtyPair pty = OpenPtyPair();
  channel.present = true;
  channel.isTerminal = true;
  // Taken before the child starts, so a test can compare what the child later does to the terminal
  // with how it found it.
  channel.initialSettings = TerminalSettingsOf(pty.master.get());
  channel.fd = std::move(pty.master);
  // SpawnChild makes descriptor 0 the controlling terminal, so the caller must put the returned
  // slave first in launch.fds.
  launch.controllingTerminal = true;
  childEnds.push_back(std::move(pty.slave));
  return childEnds.back().get();
}

int DoorProcess::AttachSocket(Channel& channel, ChildEnds& childEnds) {
  TcpPair tcp = MakeLoopbackTcpPair();
  sockaddr_in client{};
  socklen_t size = sizeof client;
  if (getsockname(tcp.client.get(), reinterpret_cast<sockaddr*>(&client), &size) == 0) {
    // Kept in host byte order; it is the port the child sees as its peer's.
    callerPort_ = ntohs(client.sin_port);
  }
  channel.present = true;
  channel.fd = std::move(tcp.client);
  childEnds.push_back(std::move(tcp.server));
  return childEnds.back().get();
}

int DoorProcess::AttachPipeReader(Channel& channel, ChildEnds& childEnds) {
  PipeEnds pipe = MakePipe();
  channel.present = true;
  channel.fd = std::move(pipe.read);
  childEnds.push_back(std::move(pipe.write));
  return childEnds.back().get();
}

int DoorProcess::AttachKeyboardPipe(Channel& channel, ChildEnds& childEnds) {
  PipeEnds pipe = MakePipe();
  // Sets just the writing half and leaves present alone. AttachPipeReader on the same channel adds
  // the reading half, so two one-way pipes act as one local screen and keyboard.
  channel.inputFd = std::move(pipe.write);
  childEnds.push_back(std::move(pipe.read));
  return childEnds.back().get();
}

DoorProcess::~DoorProcess() {
  // Once exit_ is set the child has been reaped and its pid may belong to another process, so no
  // signal may be sent to it.
  if (!exit_) Kill();
}

bool DoorProcess::Send(std::string_view bytes) {
  // On a line without a separate caller, the local keyboard is the caller's.
  return WriteTo(caller_.present ? caller_ : local_, bytes);
}

bool DoorProcess::SendLocal(std::string_view bytes) { return WriteTo(local_, bytes); }

bool DoorProcess::WriteTo(Channel& channel, std::string_view bytes) {
  // Terminals and sockets carry both directions on fd; a keyboard pipe has its own descriptor for
  // writing.
  const int fd = channel.inputFd.valid() ? channel.inputFd.get() : channel.fd.get();
  if (fd < 0) return false;
  const auto deadline = Clock::now() + kSendStall;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return false;
    // Reached when the descriptor takes no more for now. A false result can therefore mean that
    // the first part of the bytes did go out.
    if (Clock::now() >= deadline) return false;
    // The child may be blocked writing to us: keep reading while waiting.
    Pump(0);
    pollfd entry{fd, POLLOUT, 0};
    ::poll(&entry, 1, kSliceMs);
  }
  return true;
}

// Takes everything that is there now. The end of the channel also counts as a change, so that
// callers look at the state again.
bool DoorProcess::ReadAvailable(Channel& channel) {
  bool changed = false;
  char buffer[65536];
  while (channel.fd.valid() && !channel.ended) {
    const ssize_t got = ::read(channel.fd.get(), buffer, sizeof buffer);
    if (got > 0) {
      channel.received.append(buffer, static_cast<size_t>(got));
      changed = true;
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && errno == EAGAIN) {
      break;
    } else {
      // End of file, or EIO from a pty master whose slave is closed everywhere.
      channel.ended = true;
      changed = true;
    }
  }
  return changed;
}

bool DoorProcess::AnyOpen() const {
  for (const Channel* channel : {&caller_, &local_, &diagnostics_}) {
    if (channel->fd.valid() && !channel->ended) return true;
  }
  return false;
}

bool DoorProcess::Pump(int timeoutMs) {
  std::vector<pollfd> entries;
  std::vector<Channel*> channels;
  for (Channel* channel : {&caller_, &local_, &diagnostics_}) {
    if (!channel->fd.valid() || channel->ended) continue;
    entries.push_back(pollfd{channel->fd.get(), POLLIN, 0});
    channels.push_back(channel);
  }
  // With nothing left to read the time must still pass, or loops such as WaitExit would spin at
  // full speed until the child ends.
  if (entries.empty()) {
    ::poll(nullptr, 0, timeoutMs);
    return false;
  }
  if (::poll(entries.data(), entries.size(), timeoutMs) <= 0) return false;
  bool changed = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    // ReadAvailable stands before the || so that it runs even when an earlier channel has already
    // changed. Testing for any event, not just POLLIN, lets a hang-up or error be read and
    // recorded as the end.
    if (entries[i].revents != 0) changed = ReadAvailable(*channels[i]) || changed;
  }
  return changed;
}

void DoorProcess::Drain(Duration duration) {
  const auto deadline = Clock::now() + duration;
  while (Clock::now() < deadline) {
    // The exit is recorded in a quiet slice, but the loop goes on for the full duration because
    // output may still arrive.
    if (!Pump(std::min(MillisecondsUntil(deadline), kSliceMs))) Reap(WNOHANG);
  }
}

void DoorProcess::DrainRest() {
  // What the child wrote before it ended is still in the pipes, the socket and
  // the terminals; an end that some other process keeps open stops after a
  // quiet moment.
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  // Pump returns false after 100 ms without news, which ends the loop early; the deadline stops it
  // when another process keeps writing.
  while (AnyOpen() && Clock::now() < deadline && Pump(100)) {
  }
}

::testing::AssertionResult DoorProcess::ReadUntil(Side side, std::string_view expected,
                                                  Duration timeout) {
  Channel& channel = ChannelOf(side);
  const char* name = side == Side::kCaller ? "the caller's side" : "the local screen";
  if (!channel.present) return ::testing::AssertionFailure() << "there is no " << name;
  const auto deadline = Clock::now() + timeout;
  while (true) {
    // The search starts behind the last match, so expectations must be given in the order of the
    // output and the same bytes cannot satisfy two of them. With "Set? Choice? " received, "Set? "
    // moves matched from 0 to 5, and "Choice? " is then found at 5 and moves it to 13.
    const size_t at = channel.received.find(expected, channel.matched);
    if (at != std::string::npos) {
      channel.matched = at + expected.size();
      return ::testing::AssertionSuccess();
    }
    // Tested after the search, so text that came together with the end of the channel is still
    // found, and a timeout of zero still searches what has been received.
    const bool over = channel.ended || !channel.fd.valid() || Clock::now() >= deadline;
    if (over) {
      return ::testing::AssertionFailure()
             << "\"" << Printable(expected) << "\" did not come on " << name
             << (channel.ended ? " before it ended" : " in time") << " (searched from byte "
             << channel.matched << ")\n"
             << Describe();
    }
    Pump(std::min(MillisecondsUntil(deadline), kSliceMs));
  }
}

std::string DoorProcess::Describe() const {
  std::string text;
  if (caller_.present) text += "caller received: \"" + PrintableTail(caller_.received) + "\"\n";
  if (local_.present) text += "local screen: \"" + PrintableTail(local_.received) + "\"\n";
  text += "diagnostics: \"" + PrintableTail(diagnostics_.received) + "\"\n";
  // The qualification is needed because the member function of the same name hides the free one.
  if (exit_) text += "ended: " + nelk::Describe(*exit_) + "\n";
  return text;
}

std::optional<termios> DoorProcess::TerminalSettings(Side side) const {
  const Channel& channel = ChannelOf(side);
  if (!channel.isTerminal) return std::nullopt;
  return TerminalSettingsOf(channel.fd.get());
}

const std::optional<termios>& DoorProcess::InitialTerminalSettings(Side side) const {
  return ChannelOf(side).initialSettings;
}

void DoorProcess::HangUp() {
  Channel& channel = caller_.present ? caller_ : local_;
  // Bytes already waiting are collected first, since they would be lost when the descriptor
  // closes.
  ReadAvailable(channel);
  if (channel.inputFd.valid()) {
    // Closing just the keyboard gives the child end of file on its input, while its screen can
    // still be read.
    channel.inputFd.Reset();
    return;
  }
  channel.fd.Reset();
  channel.ended = true;
}

bool DoorProcess::Reap(int flags) {
  // The status can be collected from the system just once, so it is kept in exit_ and later calls
  // answer from there.
  if (exit_) return true;
  int status = 0;
  pid_t got = -1;
  do {
    got = ::waitpid(pid_, &status, flags);
  } while (got < 0 && errno == EINTR);
  // With WNOHANG a running child gives 0, and a failed wait gives -1; both leave exit_ unset.
  if (got != pid_) return false;
  exit_ = FromWaitStatus(status);
  return true;
}

std::optional<ExitStatus> DoorProcess::WaitExit(Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!Reap(WNOHANG)) {
    if (Clock::now() >= deadline) return std::nullopt;
    // Reading while waiting keeps the child from blocking on a full pipe or terminal, in which
    // case it would never exit. On a timeout the child is left running, so the call can be
    // repeated.
    Pump(std::min(MillisecondsUntil(deadline), kSliceMs));
  }
  DrainRest();
  return exit_;
}

// One read, unlike ReadAvailable, so that the rest stays queued and the child feels a slow line.
// The size must be above zero: a read of no bytes returns 0 and would be taken for end of file.
void DoorProcess::ReadSome(Channel& channel, size_t most) {
  if (!channel.fd.valid() || channel.ended) return;
  std::string buffer(most, '\0');
  ssize_t got = -1;
  do {
    got = ::read(channel.fd.get(), buffer.data(), buffer.size());
  } while (got < 0 && errno == EINTR);
  if (got > 0) {
    channel.received.append(buffer, 0, static_cast<size_t>(got));
  } else if (got == 0 || errno != EAGAIN) {
    channel.ended = true;  // end of file, or EIO from a pty master whose slave is closed
  }
}

std::optional<std::string> DoorProcess::ReadUntilExitSlowly(const SlowReader& reader,
                                                            Duration timeout) {
  constexpr std::string_view kRequest = "\x1b[6n";
  constexpr std::string_view kReport = "\x1b[24;1R";
  const auto deadline = Clock::now() + timeout;
  const size_t from = caller_.received.size();
  // Moves past each request found, then up to the last three bytes, one fewer than a request has,
  // so none is answered twice. If from is 100 and 110 bytes end in ESC "[", the search resumes at
  // 107; when "6n" follows, the request is found at 108 and unanswered becomes 112.
  size_t unanswered = from;  // where the next request is looked for
  while (!Reap(WNOHANG)) {
    if (Clock::now() >= deadline) return std::nullopt;
    ReadAvailable(diagnostics_);
    ReadSome(caller_, reader.bytesPerRead);
    const std::string& received = caller_.received;
    for (size_t at = received.find(kRequest, unanswered); at != std::string::npos;
         at = received.find(kRequest, unanswered)) {
      unanswered = at + kRequest.size();
      // A reader that does not answer still steps over the requests, which stay in the returned
      // bytes.
      if (reader.answersCursorRequests) {
        // A few bytes to a pty master that is read by nobody else: room enough.
        if (::write(caller_.fd.get(), kReport.data(), kReport.size()) < 0) caller_.ended = true;
      }
    }
    // A request split by the read's end is found in full after the next.
    unanswered = std::max(unanswered, received.size() - std::min(received.size() - from,
                                                                 kRequest.size() - 1));
    ::poll(nullptr, 0, static_cast<int>(reader.interval.count()));
  }
  // Holds what was read up to the moment the exit was noticed; unlike WaitExit, no DrainRest
  // follows.
  return caller_.received.substr(from);
}

ExitStatus DoorProcess::Kill() {
  // A child that has already ended keeps its own status instead of being reported as killed.
  // Below, the negative pid reaches its process group, which has the child's pid as its number
  // because SpawnChild gave it a session of its own.
  if (Reap(WNOHANG)) return *exit_;
  ::kill(pid_, SIGKILL);
  ::kill(-pid_, SIGKILL);
  const auto deadline = Clock::now() + kReapAfterKill;
  while (!Reap(WNOHANG) && Clock::now() < deadline) Pump(kSliceMs);
  // A child that cannot be reaped even now is left behind rather than hang the tests.
  if (!exit_) exit_ = KilledBy(SIGKILL);
  return *exit_;
}

}  // namespace nelk

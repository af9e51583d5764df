// The caller operations: text to the caller and the local screen, keys, carrier, driver.
#include "platform/caller_io.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/signals.h"

namespace nelk {
namespace {

constexpr char kFormFeed = 12;
constexpr char kBell = 7;
// The erase-display sequence a form feed is shown as locally. A PC screen's
// driver also put the cursor home on it; a Linux terminal does not, so the
// cursor goes home first and the screen is then erased.
constexpr std::string_view kLocalClearScreen = "\x1b[H\x1b[2J";
// The byte the door never sends nor shows.
constexpr char kNeverSent = '\xff';

std::string WithoutNeverSent(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t from = 0; from < text.size();) {
    const size_t never = text.find(kNeverSent, from);
    bytes.append(text, from, never == std::string_view::npos ? never : never - from);
    from = never == std::string_view::npos ? text.size() : never + 1;
  }
  return bytes;
}

// The text as the local screen shows it: a form feed becomes ESC "[2J".
void ShowLocally(CallerIo& io, std::string_view text) {
  size_t start = 0;
  for (size_t ff = text.find(kFormFeed); ff != std::string_view::npos;
       ff = text.find(kFormFeed, start)) {
    io.console->Write(text.substr(start, ff - start));
    io.console->Write(kLocalClearScreen);
    start = ff + 1;
  }
  io.console->Write(text.substr(start));
}

void Done(CallerIo& io) {
  if (io.afterOperation) io.afterOperation();
}

bool HasLine(const CallerIo& io) { return io.port != kLocalPort && io.line != nullptr; }

// The next whole key of one source, its bytes pulled in until a key is whole
// or no byte waits; nothing when none is whole. The key is left in the reader.
template <class Pull>
std::optional<int> PeekFrom(KeySequenceReader& keys, double now, Pull pull) {
  for (;;) {
    if (const std::optional<int> key = keys.Peek(now)) return key;
    const int byte = pull();
    if (byte < 0) return std::nullopt;
    keys.Feed(static_cast<char>(byte), now);
  }
}

// The reader whose key comes next: the local keyboard's before the line's.
KeySequenceReader* PeekedSource(CallerIo& io, double now) {
  if (PeekFrom(io.consoleKeys, now, [&] { return io.console->ReadKey(); })) return &io.consoleKeys;
  if (HasLine(io) && PeekFrom(io.lineKeys, now, [&] { return io.line->Receive(); })) {
    return &io.lineKeys;
  }
  return nullptr;
}

// As PeekedSource, with NUL bytes passed over: a NUL (Ctrl-@) is no key at
// all, and read as "no key" it would hide the keys queued behind it. A flood
// of them is passed over a bounded number at a time, so the door keeps its
// turns.
KeySequenceReader* NextKeySource(CallerIo& io) {
  constexpr int kMostNulsAtOnce = 4096;
  const double now = io.clock->Monotonic();
  for (int passed = 0; passed < kMostNulsAtOnce; ++passed) {
    KeySequenceReader* const source = PeekedSource(io, now);
    if (source == nullptr || source->Peek(now) != 0) return source;
    source->Take(now);
  }
  return nullptr;
}

int NextKey(CallerIo& io) {
  KeySequenceReader* const source = NextKeySource(io);
  return source != nullptr ? source->Take(io.clock->Monotonic()).value_or(0) : 0;
}

// What a typed byte is echoed as; nothing for a key that is not echoed.
std::optional<char> EchoOf(int key) {
  constexpr int kDelete = 127;
  if (key == 255) return ' ';  // the door never sends 255: its blank stands for it
  if (key < 32 || key > 255 || key == kDelete) return std::nullopt;
  return static_cast<char>(key);
}

// The earlier of the times a held ESC becomes a key of its own, if any.
std::optional<double> EscapeDeadline(const CallerIo& io) {
  const std::optional<double> console = io.consoleKeys.EscapeDeadline();
  const std::optional<double> line = io.lineKeys.EscapeDeadline();
  if (console && line) return std::min(*console, *line);
  return console ? console : line;
}

}  // namespace

void SendText(CallerIo& io, std::string_view text) {
  // 255 is never sent; a text without it (nearly every one) goes out as it is.
  std::string without255;
  if (text.find(kNeverSent) != std::string_view::npos) {
    without255 = WithoutNeverSent(text);
    text = without255;
  }
  size_t shown = text.size();
  if (io.port != kLocalPort) shown = io.line ? io.line->Send(text) : 0;
  ShowLocally(io, text.substr(0, shown));
  Done(io);
}

void LocalPrint(CallerIo& io, std::string_view text) {
  ShowLocally(io, text);
  io.console->Write(!text.empty() && text.back() == kBell ? "\r" : "\r\n");
  Done(io);
}

int ReadKeyEcho(CallerIo& io) {
  const int key = NextKey(io);
  if (const std::optional<char> echo = EchoOf(key)) {
    if (HasLine(io)) io.line->Send(std::string_view(&*echo, 1));
    io.console->Write(std::string_view(&*echo, 1));
  }
  Done(io);
  return key;
}

int ReadKey(CallerIo& io) {
  const int key = NextKey(io);
  Done(io);
  return key;
}

int PeekKey(CallerIo& io) {
  KeySequenceReader* const source = NextKeySource(io);
  const int key = source != nullptr ? source->Peek(io.clock->Monotonic()).value_or(0) : 0;
  Done(io);
  return key;
}

int CarrierDetect(CallerIo& io) {
  const int carrier = io.line != nullptr && io.line->Carrier() ? 1 : 0;
  Done(io);
  return carrier;
}

int CheckBreak(CallerIo& io) {
  int seen = 0;
  if (HasLine(io) && io.line->TakeBreak()) {
    io.line->PurgeOutput();
    seen = 1;
  }
  Done(io);
  return seen;
}

int InitDriver(CallerIo& io) {
  const int revision = HasLine(io) ? io.line->InitDriver() : 0;
  Done(io);
  return revision;
}

void DeinitDriver(CallerIo& io) {
  if (HasLine(io)) io.line->DeinitDriver();
  Done(io);
}

void SetFlowControl(CallerIo& io, bool on) {
  if (HasLine(io)) io.line->SetFlowControl(on);
  Done(io);
}

void PurgeInput(CallerIo& io) {
  if (HasLine(io)) io.line->PurgeInput();
  io.lineKeys.Clear();
  Done(io);
}

void FlushKeyboard(CallerIo& io) {
  io.console->FlushKeys();
  io.consoleKeys.Clear();
  Done(io);
}

void ClearLocalScreen(CallerIo& io) { io.console->Write("\x1b[2J\x1b[H\x1b[?25h"); }

void PlaceLocalCursor(CallerIo& io, int row, int column) {
  io.console->Write("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void LocalTone(CallerIo& io) { io.console->Write("\a"); }

std::vector<CursorPosition> AskCursorReports(CallerIo& io, std::string_view question,
                                             size_t count, double seconds) {
  std::vector<CursorPosition> reports;
  if (HasLine(io) && io.line->Send(question) == question.size() && io.line->Flush()) {
    reports = io.line->AwaitCursorReports(count, seconds);
  }
  Done(io);
  return reports;
}

void FlushOutput(CallerIo& io) {
  if (io.line != nullptr) io.line->Flush();
  io.console->Flush();
}

void WaitForInput(CallerIo& io, WaitOn sources, double timeoutSeconds) {
  FlushOutput(io);
  const bool onLine = sources == WaitOn::LineAndConsole && io.line != nullptr;
  // A byte the line has taken in already (while looking for a break, say)
  // would not wake poll(): it has arrived, there is nothing to wait for.
  if (onLine && io.line->ByteWaiting()) return;
  // The same for a key the console has read in and not given out.
  if (io.console->KeyWaiting()) return;
  // So does a whole key that a look ahead has read and left.
  const double now = io.clock->Monotonic();
  if (io.consoleKeys.Peek(now) || (onLine && io.lineKeys.Peek(now))) return;
  // An ESC waiting for the rest of its sequence is a key once its time is up.
  if (const std::optional<double> deadline = EscapeDeadline(io)) {
    const double left = std::max(0.0, *deadline - now);
    if (timeoutSeconds < 0 || left < timeoutSeconds) timeoutSeconds = left;
  }
  const int lineFd = onLine ? io.line->PollFd() : -1;
  const std::array<int, 3> fds = {lineFd, io.console->PollFd(), SignalWakeFd()};
  io.clock->Wait(fds, timeoutSeconds);
}

void AwaitOutputTaken(CallerIo& io, double seconds, bool askTerminal) {
  if (HasLine(io) && io.line->Carrier()) io.line->AwaitOutputTaken(seconds, askTerminal);
}

}  // namespace nelk

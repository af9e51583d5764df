// Callers hanging up at any moment, and the local console's signals: the door ends cleanly.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_process.h"
#include "harness/printable_bytes.h"
#include "harness/terminal_settings.h"
#include "harness/test_board.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kBound = 15s;
constexpr auto kEndAfterDrop = 2s;
constexpr unsigned kParallelCalls = 12;

// The library every call reads: 45 ordinary items, one of 100 lines, four
// of 2 MiB that make a full-text search take a while, and a 1 MiB area list.
// The index is reached as drive D (-BD:\), so that each call can have a home
// of its own for its log.
class Library {
 public:
  Library() {
    std::vector<BoardItem> items = NumberedItems(45);
    std::vector<std::string> text;
    for (int n = 1; n <= 100; ++n) text.push_back("long read line " + std::to_string(n));
    items.push_back(PlainItem("LONGREAD.TXT", "LONGREAD", "A long read", text));
    std::string filler;
    while (filler.size() < (2u << 20)) filler += "filler text of a big item, line after line\r\n";
    for (int n = 1; n <= 4; ++n) {
      items.push_back({"BIG" + std::to_string(n) + ".TXT", "BIG", "Big " + std::to_string(n),
                       "big\r\nBig " + std::to_string(n) + "\r\n" + filler});
    }
    dir_.WriteFile("DIR.FIL", CrLfLines({"D:\\ITEMS  " + std::string(board::kItemsDescription)}));
    dir_.WriteFile("BASE.FIL", WriteItems(dir_, items));
    std::string areas;
    for (int n = 1; areas.size() < (1u << 20); ++n) {
      areas += "Area line " + std::to_string(n) + ": recipes, games, history and more\r\n";
    }
    dir_.WriteFile("AREAS_A.TXT", areas);
  }

  // A home for one call: the operator files, the long area list linked in.
  void FillHome(const ScratchDir& home) const {
    WriteOperatorFiles(home);
    std::filesystem::remove(home.PathOf("AREAS_A.TXT"));
    std::filesystem::create_symlink(dir_.PathOf("AREAS_A.TXT"), home.PathOf("AREAS_A.TXT"));
  }

  DoorOptions Door(const ScratchDir& home, LineKind line, std::vector<std::string> args) const {
    DoorOptions options;
    options.line = line;
    options.args = std::move(args);
    options.args.push_back("-BD:\\");
    options.workDir = home.path();
    options.env = {{"NELK_DRIVE_D", dir_.path()}};
    return options;
  }

 private:
  ScratchDir dir_;
};

const Library& SharedLibrary() {
  static const Library library;
  return library;
}

// A moment of a call: the script's first `answered` steps done, then a wait
// of `delay` before the caller hangs up.
struct Moment {
  std::string name;
  LineKind line;
  const Script* script;
  size_t answered;
  std::chrono::milliseconds delay;
  std::vector<std::string> args;
};

std::string LineName(LineKind line) { return line == LineKind::kStdioPty ? "stdio" : "telnet"; }

std::vector<std::string> LineArgs(LineKind line) {
  return {line == LineKind::kStdioPty ? "-P0" : "-P3"};
}

// Runs one moment; what went wrong, or nothing.
std::string DropAt(const Moment& m) {
  const ScratchDir home;
  SharedLibrary().FillHome(home);
  std::vector<std::string> args = LineArgs(m.line);
  args.insert(args.end(), m.args.begin(), m.args.end());
  DoorProcess door(SharedLibrary().Door(home, m.line, args));
  for (size_t i = 0; i < m.answered; ++i) {
    const Step& step = (*m.script)[i];
    const ::testing::AssertionResult seen = door.ReadUntil(Side::kCaller, step.prompt, kBound);
    if (!seen) return "before the drop: " + std::string(seen.message());
    if (!step.keys.empty() && !door.Send(step.keys)) {
      return "could not send " + Printable(step.keys);
    }
  }
  door.Drain(m.delay);
  const auto dropped = Clock::now();
  door.HangUp();
  const std::optional<ExitStatus> status = door.WaitExit(kBound);
  const auto took = Clock::now() - dropped;
  std::string failure;
  if (!status) return "still running " + std::to_string(kBound.count()) + " s after the drop";
  if (took > kEndAfterDrop) {
    failure += "ended " +
               std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
               " ms after the drop; ";
  }
  if (*status != Exited(0)) failure += "ended with " + Describe(*status) + "; ";
  const std::vector<std::string> log = DoorLogTexts(home.path());
  if (log.empty() || log.back() != "-- CARRIER DROPPED --") {
    failure += "last log line \"" + (log.empty() ? std::string() : log.back()) + "\"; ";
  }
  const ::testing::AssertionResult quiet = NoSanitizerReport(door);
  if (!quiet) failure += quiet.message();
  if (!failure.empty()) failure += "\n" + door.Describe();
  return failure;
}

// Runs job(0) to job(count - 1) on a few threads at once; what each found
// wrong (empty when nothing), or why it could not run.
std::vector<std::string> RunInParallel(size_t count, unsigned threads,
                                       const std::function<std::string(size_t)>& job) {
  std::atomic<size_t> next{0};
  std::vector<std::string> failures(count);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < std::min<size_t>(threads, count); ++t) {
    workers.emplace_back([&] {
      for (size_t i = next++; i < count; i = next++) {
        try {
          failures[i] = job(i);
        } catch (const std::exception& error) {
          failures[i] = std::string("could not run: ") + error.what();
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  return failures;
}

// Runs the moments and reports each that failed.
void DropAtEach(const std::vector<Moment>& moments) {
  const std::vector<std::string> failures =
      RunInParallel(moments.size(), kParallelCalls, [&](size_t i) { return DropAt(moments[i]); });
  for (size_t i = 0; i < moments.size(); ++i) {
    EXPECT_EQ("", failures[i]) << moments[i].name;
  }
}

constexpr LineKind kLines[] = {LineKind::kStdioPty, LineKind::kTelnetSocket};

// Every step of the script, from `first` on, as a moment: the drop comes at
// once after the answer, or a quarter second later, taking turns.
void AddEveryStep(std::vector<Moment>& moments, const char* name, const Script& script,
                  size_t first) {
  for (const LineKind line : kLines) {
    for (size_t k = first; k <= script.size(); ++k) {
      const auto delay = k % 2 == 0 ? 250ms : 0ms;
      moments.push_back({std::string(name) + " " + LineName(line) + ", after step " +
                             std::to_string(k) + " + " + std::to_string(delay.count()) + " ms",
                         line, &script, k, delay, {}});
    }
  }
}

// Drops a given time after the script's `answered` steps.
void AddDelays(std::vector<Moment>& moments, const char* name, const Script& script,
               size_t answered, const std::vector<int>& delaysMs,
               const std::vector<std::string>& args = {}) {
  for (const LineKind line : kLines) {
    for (const int ms : delaysMs) {
      moments.push_back({std::string(name) + " " + LineName(line) + ", " + std::to_string(ms) +
                             " ms after step " + std::to_string(answered),
                         line, &script, answered, std::chrono::milliseconds(ms), args});
    }
  }
}

const Script kSearchAndList = {
    {"LOADING", ""},
    {"Set? ", "1\r"},
    {"Choice? ", "K\r"},  // the 1 MiB area list follows
    {"Keywords? ", "common\r"},
    {" 45 found. List? ", "\r"},
    {"List? ", "N\r"},
    {"List? ", "P\r"},
    {"List? ", "7\r"},
    {"End? ", "Q\r"},
    {"List? ", "G\r"},
    {"Log off? ", "N\r"},
    {"List? ", "Q\r"},
    {"Keywords? ", "\r"},
    {"Choice? ", "G\r"},
    {"Log off? ", ""},
};

const Script kFullTextAndViewer = {
    {"LOADING", ""},
    {"Set? ", "1\r"},
    {"Choice? ", "F\r"},
    {"Words? ", "nowhere found\r"},  // the search reads 8 MiB of big items
    {"Nothing found", ""},
    {"Words? ", "\r"},
    {"Choice? ", "O\r"},
    {"Name? ", "longread\r"},
    {"Page? ", "\r"},
    {"Page? ", "P\r"},
    {"Page? ", "G\r"},
    {"Log off? ", "N\r"},
    {"Page? ", "Q\r"},
    {"Name? ", "\r"},
    {"Choice? ", "H\r"},
    {"End? ", "\r"},
    {"Choice? ", ""},
};

// After the two seconds' pause of the time-up the door logs the caller off.
const Script kTimeUp = {
    {"LOADING", ""},
    {"Set? ", "1\r"},
    {"Choice? ", ""},
    {"Time is up", ""},  // the two seconds' pause of the time-up
};

TEST(LostCaller, AnywhereInSearchesListsAndTheAreaList) {
  std::vector<Moment> moments;
  AddEveryStep(moments, "search and list", kSearchAndList, 1);
  AddDelays(moments, "area list", kSearchAndList, 3, {1, 5, 10, 20, 40, 80, 150, 300});
  DropAtEach(moments);
}

TEST(LostCaller, AnywhereInFullTextSearchesAndTheViewer) {
  std::vector<Moment> moments;
  AddEveryStep(moments, "full text and viewer", kFullTextAndViewer, 3);
  AddDelays(moments, "full-text search", kFullTextAndViewer, 4, {1, 20, 60, 150, 400});
  DropAtEach(moments);
}

const std::vector<std::string> kThreeSeconds = {"-T0.05"};
const std::vector<std::string> kThreeIdleSeconds = {"-W0.05"};

TEST(LostCaller, AroundTheTimeLimitAndTheIdleLimit) {
  std::vector<Moment> moments;
  AddDelays(moments, "time limit, at the menu", kTimeUp, 3, {0, 1000}, kThreeSeconds);
  // The two seconds' pause of the notice runs inside the watchdog's tick.
  AddDelays(moments, "time limit, at the time-up notice", kTimeUp, 4, {0, 700, 1400},
            kThreeSeconds);
  AddDelays(moments, "idle limit, at the menu", kTimeUp, 3, {0, 1000}, kThreeIdleSeconds);
  AddDelays(moments, "idle limit, at the time-up notice", kTimeUp, 4, {0, 700, 1400},
            kThreeIdleSeconds);
  DropAtEach(moments);
}

// An item with LF line ends is one line to the door. For an ASCII caller the
// colour codes of such a line are taken out before it is sent, in time that
// must grow with the line's length only: the door looks at the line again
// only when that is done.
TEST(LostCaller, WhileALongLineOfColourCodesIsMadePlainForAnAsciiCaller) {
  const ScratchDir dir;
  WriteOperatorFiles(dir);
  std::string art = "ansi\r\nColour art with LF line ends\r\n";
  while (art.size() < (4u << 20)) art += "\x1b[1;33m*\x1b[0;36m~\x1b[0m\n";
  dir.WriteFile("DIR.FIL", CrLfLines({"D:\\ITEMS  " + std::string(board::kItemsDescription)}));
  dir.WriteFile("BASE.FIL", WriteItems(dir, {{"ART.TXT", "ANSI", "Colour art", art}}));
  DoorProcess door(BoardDoor(dir, LineKind::kTelnetSocketNoTerminal, {"-P3", "-NANNA", "-ASC"}));
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       {{"Set? ", "1\r"}, {"Choice? ", "L\r"}, {"List? ", "1\r"}}));
  door.Drain(500ms);  // the viewer has the line (its header waits in the output)
  const auto dropped = Clock::now();
  door.HangUp();
  const std::optional<ExitStatus> status = door.WaitExit(kBound);
  const std::vector<std::string> log = DoorLogTexts(dir.path());
  EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "Reading D:\\ITEMS\\ART.TXT"));
  ASSERT_TRUE(status) << "still running " << kBound.count() << " s after the drop";
  EXPECT_LT(Clock::now() - dropped, kEndAfterDrop);
  EXPECT_EQ(Exited(0), *status);
}

// A place in a local call, reached at the local keyboard.
struct Place {
  const char* name;
  const Script* script;
  size_t answered;
  std::chrono::milliseconds delay;
};

// A signal to the door and the end of the call it gives.
struct SignalEnd {
  int signal;
  ExitStatus status;
  const char* log;
};

// Sends the signal at the place of a local call on a pseudo-terminal; what
// went wrong, or nothing.
std::string SignalAt(const Place& place, const SignalEnd& end) {
  const ScratchDir home;
  SharedLibrary().FillHome(home);
  DoorProcess door(SharedLibrary().Door(home, LineKind::kLocalPty, {}));
  for (size_t i = 0; i < place.answered; ++i) {
    const Step& step = (*place.script)[i];
    const ::testing::AssertionResult seen = door.ReadUntil(Side::kLocal, step.prompt, kBound);
    if (!seen) return seen.message();
    if (!step.keys.empty() && !door.SendLocal(step.keys)) return "could not type " + step.keys;
  }
  door.Drain(place.delay);
  const auto sent = Clock::now();
  kill(door.pid(), end.signal);
  const std::optional<ExitStatus> status = door.WaitExit(kBound);
  if (!status) return "still running";
  std::string failure;
  if (Clock::now() - sent > kEndAfterDrop) failure += "ended late; ";
  if (*status != end.status) failure += "ended with " + Describe(*status) + "; ";
  const std::optional<termios> after = door.TerminalSettings(Side::kLocal);
  const ::testing::AssertionResult same =
      after ? SameTerminalSettings(*door.InitialTerminalSettings(Side::kLocal), *after)
            : ::testing::AssertionFailure() << "no terminal";
  if (!same) failure += std::string("terminal not restored: ") + same.message() + "; ";
  const std::vector<std::string> log = DoorLogTexts(home.path());
  if (log.empty() || log.back() != end.log) failure += "the log does not end with the signal; ";
  const ::testing::AssertionResult quiet = NoSanitizerReport(door);
  if (!quiet) failure += quiet.message();
  return failure;
}

// The local console in local mode: each signal at several places ends the
// call with the terminal as it was found.
TEST(LocalConsoleSignal, EveryEndRestoresTheTerminal) {
  const Place kPlaces[] = {
      {"logo", &kSearchAndList, 1, 0ms},
      {"area list", &kSearchAndList, 3, 20ms},
      {"result list", &kSearchAndList, 6, 0ms},
      {"viewer", &kSearchAndList, 8, 100ms},
      {"log-off question", &kSearchAndList, 10, 100ms},
      {"full-text search", &kFullTextAndViewer, 4, 30ms},
      {"menu", &kFullTextAndViewer, 16, 100ms},
  };
  const SignalEnd kEnds[] = {{SIGTERM, KilledBy(SIGTERM), "-- ENDED BY SIGTERM --"},
                             {SIGINT, KilledBy(SIGINT), "-- ENDED BY SIGINT --"},
                             {SIGHUP, Exited(0), "-- LOCAL CONSOLE CLOSED --"}};
  const size_t count = std::size(kPlaces) * std::size(kEnds);
  const std::vector<std::string> failures = RunInParallel(count, count, [&](size_t i) {
    return SignalAt(kPlaces[i / std::size(kEnds)], kEnds[i % std::size(kEnds)]);
  });
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ("", failures[i]) << kPlaces[i / std::size(kEnds)].name << ", signal "
                               << kEnds[i % std::size(kEnds)].signal;
  }
}

}  // namespace
}  // namespace nelk

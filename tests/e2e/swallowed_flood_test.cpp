// A flood of bytes the door reads and throws away (telnet commands, bytes no UTF-8 has) against its ends.
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_process.h"
#include "harness/test_board.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kBound = 15s;
// How late an end may come after it is due.
constexpr auto kLateness = 1s;
// How long the door is flooded before the signal is sent.
constexpr auto kFloodBeforeSignal = 1500ms;
// -T0.02 is one second, counted from the door's start; the time-up notice
// then pauses two seconds before the call ends.
const std::vector<std::string> kOneSecond = {"-T0.02"};
constexpr auto kTimeUpDue = 1s;
constexpr auto kNoticePause = 2s;
constexpr std::string_view kTimeUpNotice = "Time is up";

const Script kToTheMenu = {{"Set? ", "1\r"}, {"Choice? ", ""}};

// A flood that fills nothing: every byte of it is taken out of the input
// before it reaches the door's keys. The door runs in ASCII mode, so that
// the end of the call asks the caller's terminal nothing.
struct SwallowedFlood {
  const char* name;
  LineKind line;
  std::vector<std::string> args;
  std::string pattern;
};

void PrintTo(const SwallowedFlood& flood, std::ostream* out) { *out << flood.name; }

const SwallowedFlood kFloods[] = {
    {"TelnetIacNop", LineKind::kTelnetSocketNoTerminal, {"-P3", "-ASC"}, "\xff\xf1"},
    {"PtyUtf8Byte80", LineKind::kStdioPty, {"-P0", "-ASC", "-CUTF8"}, "\x80"},
};

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The moment a process ends, seen by a thread of its own: a write of the
// flood may be held up once the door has gone (a terminal that nobody reads
// any more takes nothing), the moment is not. The process is left to be
// reaped; one that still runs when the watch goes is killed.
class EndWatch {
 public:
  explicit EndWatch(pid_t pid) : pid_(pid), thread_([this] { Watch(); }) {}
  ~EndWatch() {
    if (!Ended()) kill(pid_, SIGKILL);
    thread_.join();
  }
  EndWatch(const EndWatch&) = delete;
  EndWatch& operator=(const EndWatch&) = delete;

  std::optional<Clock::time_point> Ended() const {
    if (!ended_.load(std::memory_order_acquire)) return std::nullopt;
    return at_;
  }

 private:
  void Watch() {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0) {
      if (errno != EINTR) return;
    }
    at_ = Clock::now();
    ended_.store(true, std::memory_order_release);
  }

  const pid_t pid_;
  Clock::time_point at_;
  std::atomic<bool> ended_ = false;
  std::thread thread_;  // last: started once the rest is there
};

std::string ChunkOf(const std::string& pattern) {
  constexpr size_t kChunkBytes = 4 * 1024;
  std::string chunk;
  while (chunk.size() < kChunkBytes) chunk += pattern;
  return chunk;
}

// Floods the door with the chunk, again and again, until the door has ended
// or the bound has passed.
void FloodUntilTheEnd(DoorProcess& door, const EndWatch& watch, const std::string& chunk,
                      Clock::duration bound) {
  const auto deadline = Clock::now() + bound;
  while (!watch.Ended() && Clock::now() < deadline) door.Send(chunk);
}

// One flood kind a test; the kinds run side by side.
class SwallowedFloodTest : public ::testing::TestWithParam<SwallowedFlood> {
 protected:
  void SetUp() override { WriteBoard(dir_, NumberedItems(3)); }

  ScratchDir dir_;
};

TEST_P(SwallowedFloodTest, SigtermDuringTheFloodEndsTheCallAtOnce) {
  const SwallowedFlood& flood = GetParam();
  DoorProcess door(BoardDoor(dir_, flood.line, flood.args));
  const EndWatch watch(door.pid());
  ASSERT_TRUE(Converse(door, Side::kCaller, kToTheMenu));
  const std::string chunk = ChunkOf(flood.pattern);
  FloodUntilTheEnd(door, watch, chunk, kFloodBeforeSignal);
  ASSERT_FALSE(watch.Ended()) << door.Describe();
  kill(door.pid(), SIGTERM);
  const auto sent = Clock::now();
  FloodUntilTheEnd(door, watch, chunk, kBound);
  const std::optional<Clock::time_point> ended = watch.Ended();
  ASSERT_TRUE(ended) << "still running " << Seconds(kBound) << " s after SIGTERM";
  EXPECT_LT(*ended - sent, kLateness) << "ended " << Seconds(*ended - sent) << " s after SIGTERM";
  EXPECT_EQ(KilledBy(SIGTERM), door.WaitExit(kBound));
  EXPECT_TRUE(NoSanitizerReport(door));
}

TEST_P(SwallowedFloodTest, TheTimeLimitEndsTheCallWhenDue) {
  const SwallowedFlood& flood = GetParam();
  std::vector<std::string> args = flood.args;
  args.insert(args.end(), kOneSecond.begin(), kOneSecond.end());
  const auto start = Clock::now();
  DoorProcess door(BoardDoor(dir_, flood.line, args));
  const EndWatch watch(door.pid());
  ASSERT_TRUE(Converse(door, Side::kCaller, kToTheMenu));
  FloodUntilTheEnd(door, watch, ChunkOf(flood.pattern), kBound);
  const std::optional<Clock::time_point> ended = watch.Ended();
  ASSERT_TRUE(ended) << "still running " << Seconds(kBound) << " s after the start";
  EXPECT_LT(*ended - start, kTimeUpDue + kNoticePause + kLateness)
      << "ended " << Seconds(*ended - start) << " s after the start";
  EXPECT_EQ(Exited(0), door.WaitExit(kBound));
  EXPECT_NE(std::string::npos, door.CallerBytes().find(kTimeUpNotice)) << door.Describe();
  EXPECT_TRUE(NoSanitizerReport(door));
}

std::string FloodName(const ::testing::TestParamInfo<SwallowedFlood>& flood) {
  return flood.param.name;
}

INSTANTIATE_TEST_SUITE_P(Floods, SwallowedFloodTest, ::testing::ValuesIn(kFloods), FloodName);

}  // namespace
}  // namespace nelk

// A hostile caller against the real door: a flood at the prompt, a caller who reads nothing.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_process.h"
#include "harness/process_memory.h"
#include "harness/test_board.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kBound = 15s;
constexpr size_t kMiB = 1u << 20;
// The most a flood may add to the door's peak memory. A bound relative to
// the door's own peak before the flood holds in a sanitizer build too, whose
// baseline is many times the plain build's.
constexpr long kFloodGrowthLimitKib = 4 * 1024;
constexpr auto kEndAfterSignal = 3s;

// True when the process has ended; it is left to be reaped (WNOWAIT).
bool Ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// True when the process ends within the bound; nothing of its output is read
// meanwhile.
bool EndsWithin(pid_t pid, Clock::duration bound) {
  const auto deadline = Clock::now() + bound;
  while (!Ended(pid)) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The last text of the door's log in the directory (empty when none).
std::string LastLogText(const ScratchDir& dir) {
  const std::vector<std::string> log = DoorLogTexts(dir.path());
  return log.empty() ? std::string() : log.back();
}

// The sanitizer's options of the tests, for a door whose freed blocks are
// used again at once. The sanitizer otherwise keeps them out of use for a
// while (its quarantine), so that every short-lived buffer of the flood would
// count as growth; a plain build ignores the variable.
std::pair<std::string, std::string> WithoutQuarantine() {
  const char* const options = std::getenv("ASAN_OPTIONS");
  const std::string others = options != nullptr && *options != '\0' ? options + ":"s : "";
  return {"ASAN_OPTIONS", others + "quarantine_size_mb=0"};
}

// The bytes the process has written so far (wchar of /proc/<pid>/io), or
// nullopt when they cannot be read.
std::optional<long long> BytesWritten(pid_t pid) {
  const std::optional<std::string> io = ReadFileBytes("/proc/" + std::to_string(pid) + "/io");
  if (!io) return std::nullopt;
  const size_t at = io->find("wchar:");
  if (at == std::string::npos) return std::nullopt;
  return std::stoll(io->substr(at + 6));
}

// True when the process writes nothing for a while (longer than a drain's
// one-second wait, after which it tries again) before the bound has passed.
bool WritesStop(pid_t pid, Clock::duration bound) {
  constexpr auto kQuiet = 1500ms;
  const auto deadline = Clock::now() + bound;
  std::optional<long long> last = BytesWritten(pid);
  auto since = Clock::now();
  while (last && Clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    const std::optional<long long> now = BytesWritten(pid);
    if (now != last) {
      last = now;
      since = Clock::now();
    } else if (Clock::now() - since >= kQuiet) {
      return true;
    }
  }
  return false;
}

const Script kToTheMenu = {{"Set? ", "1\r"}, {"Choice? ", ""}};

class HostileCaller : public ::testing::Test {
 protected:
  void SetUp() override { WriteBoard(dir_, NumberedItems(5)); }

  ScratchDir dir_;
};

// A flood of bytes that the menu prompt takes and drops (no echo, no answer):
// the door reads them as they come and its memory stays where it was.
struct Flood {
  const char* name;
  LineKind line;
  std::vector<std::string> args;
  std::string pattern;  // repeated to the flood's size
  size_t bytes;
  Side side = Side::kCaller;  // the keyboard the flood comes from
};

TEST_F(HostileCaller, AFloodAtTheMenuPromptLeavesThePeakMemoryAsItWas) {
  const Flood kFloods[] = {
      {"telnet, byte 1", LineKind::kTelnetSocketNoTerminal, {"-P3"}, "\x01", 8 * kMiB},
      {"stdio pty, NUL ESC BS and 1", LineKind::kStdioPty, {"-P0"}, "\0\x1b\b\x01"s, 8 * kMiB},
      // The local keyboard of local mode, a pipe here, is read the same way.
      {"local keyboard, byte 1", LineKind::kLocalPipes, {"-ANSI"}, "\x01", 8 * kMiB,
       Side::kLocal},
  };
  for (const Flood& flood : kFloods) {
    SCOPED_TRACE(flood.name);
    DoorOptions options = BoardDoor(dir_, flood.line, flood.args);
    options.env.push_back(WithoutQuarantine());
    DoorProcess door(options);
    ASSERT_TRUE(Converse(door, flood.side, kToTheMenu));
    const std::optional<long> before = PeakMemoryKib(door.pid());
    ASSERT_TRUE(before);
    std::string chunk;
    while (chunk.size() < kMiB) chunk += flood.pattern;
    for (size_t sent = 0; sent < flood.bytes; sent += chunk.size()) {
      ASSERT_TRUE(door.Send(chunk)) << "after " << sent << " bytes\n" << door.Describe();
    }
    // The answer after the flood comes when the door has read all of it.
    ASSERT_TRUE(door.Send("G\r"));
    ASSERT_TRUE(door.ReadUntil(flood.side, "Log off? ", kBound));
    const std::optional<long> after = PeakMemoryKib(door.pid());
    ASSERT_TRUE(after);
    EXPECT_LT(*after - *before, kFloodGrowthLimitKib)
        << "peak " << *before << " KiB before, " << *after << " KiB after";
    // The call goes on as ever.
    ASSERT_TRUE(door.Send("Y\r"));
    ASSERT_TRUE(door.ReadUntil(flood.side, "Bye", kBound));
    EXPECT_EQ(Exited(0), door.WaitExit(kBound));
    EXPECT_EQ("* OFFLINE *", LastLogText(dir_));
    EXPECT_TRUE(NoSanitizerReport(door));
  }
}

// A caller who reads nothing while a long text is sent (or, in local mode, a
// console that takes nothing): the door's output stops, and SIGTERM still ends
// the call at once, as a SIGTERM'd call ends.
TEST_F(HostileCaller, SigtermEndsTheCallOfACallerWhoReadsNothing) {
  std::string areas;
  for (int n = 1; areas.size() < 16 * kMiB; ++n) {
    areas += "Area line " + std::to_string(n) + ": recipes, games, history and more\r\n";
  }
  const std::string lastLine = areas.substr(areas.rfind("Area line"));
  dir_.WriteFile("AREAS_A.TXT", areas);
  const struct {
    const char* name;
    LineKind line;
    std::vector<std::string> args;
    Side side;
  } kCases[] = {
      {"telnet caller", LineKind::kTelnetSocketNoTerminal, {"-P3"}, Side::kCaller},
      {"local console", LineKind::kLocalPipes, {"-ANSI"}, Side::kLocal},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::remove(dir_.PathOf("NELK.LOG").c_str());
    DoorProcess door(BoardDoor(dir_, c.line, c.args));
    ASSERT_TRUE(Converse(door, c.side, {{"Set? ", "1\r"}, {"Choice? ", "K\r"}}));
    // From here on nothing is read from the door until it has ended: its
    // socket fills up and the area list stops in the door's output.
    ASSERT_TRUE(WritesStop(door.pid(), kBound)) << "the door's output did not stop";
    ASSERT_FALSE(Ended(door.pid()));
    kill(door.pid(), SIGTERM);
    const auto sent = Clock::now();
    const bool ended = EndsWithin(door.pid(), kBound);
    const auto took = Clock::now() - sent;
    const std::optional<ExitStatus> status = door.WaitExit(kBound);
    ASSERT_TRUE(ended && status) << "still running " << kBound.count() << " s after SIGTERM";
    EXPECT_LT(took, kEndAfterSignal)
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_EQ(KilledBy(SIGTERM), *status);
    EXPECT_EQ("-- ENDED BY SIGTERM --", LastLogText(dir_));
    // The rest of the list was dropped, not sent.
    EXPECT_EQ(std::string::npos, door.CallerBytes().find(lastLine));
    EXPECT_EQ(std::string::npos, door.LocalScreenBytes().find(lastLine));
    EXPECT_TRUE(NoSanitizerReport(door));
  }
}

}  // namespace
}  // namespace nelk

// The exit screen under a host that stops reading the door's terminal the moment the door exits.
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_log.h"
#include "harness/door_process.h"
#include "harness/printable_bytes.h"
#include "harness/sample_setup.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kBound = 15s;
// The door waits 2 seconds at most for a terminal that does not answer.
constexpr auto kEndBound = 8s;

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// An exit file as the caller gets it in CP437: every line followed by LF CR.
std::string AsSent(const std::string& file) {
  std::string sent;
  for (size_t from = 0; from < file.size();) {
    const size_t end = file.find("\r\n", from);
    sent += file.substr(from, end - from) + "\n\r";
    from = end == std::string::npos ? file.size() : end + 2;
  }
  return sent;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(ExitScreen, ArrivesWholeBeforeTheDoorExitsAndASilentTerminalDelaysTheEndALittle) {
  const struct {
    const char* name;
    bool answers;
  } kReaders[] = {{"a terminal that answers", true}, {"a reader that never answers", false}};
  for (const auto& r : kReaders) {
    SCOPED_TRACE(r.name);
    const ScratchDir dir;
    DoorProcess door(SampleSetupDoor(dir, LineKind::kStdioPty, {"-P0", "-NANNA", "-ANSI"}));
    for (const auto& [prompt, keys] : {std::pair{"Sprache", "1\r"}, {"Your choice:", "G\r"}}) {
      ASSERT_TRUE(door.ReadUntil(Side::kCaller, prompt, kBound));
      door.Drain(100ms);
      ASSERT_TRUE(door.Send(keys));
    }
    ASSERT_TRUE(door.ReadUntil(Side::kCaller, "log off?", kBound));
    door.Drain(100ms);
    ASSERT_TRUE(door.Send("Y\r"));
    const auto loggedOff = Clock::now();
    const std::optional<std::string> read =
        door.ReadUntilExitSlowly(SlowReader{300, 50ms, r.answers}, kBound);
    ASSERT_TRUE(read) << door.Describe();
    EXPECT_LT(Clock::now() - loggedOff, kEndBound);
    // The whole screen, then the request that asked whether it was read.
    const std::string screen = AsSent(ReadWhole(dir.PathOf("EXIT.ANS")));
    EXPECT_TRUE(EndsWith(*read, screen + "\x1b[6n")) << "read before the exit: " << Printable(*read);
    EXPECT_EQ(Exited(0), door.WaitExit(kBound));
    const std::vector<std::string> log = LogTexts(ParseDoorLog(ReadDoorLog(dir.path()).value_or("")));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("* OFFLINE *", log.back());
  }
}

}  // namespace
}  // namespace nelk

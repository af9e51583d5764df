// The sample setup in examples/ run by the real door: both sets, both modes, to log-off.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_log.h"
#include "harness/door_process.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;

struct SampleCall {
  const char* mode;     // the switch
  const char* set;      // reply to the logo's question
  const char* menuKey;  // the log-off key of that set's menu
  const char* yes;      // the log-off key of that set's prompt lines
  const char* menuText; // a word of that set's menu
  const char* logMode;  // as logged
  const char* letter;
};

TEST(SampleSetup, EverySetAndModeReachesItsMenuAndLogsOff) {
  // Set 1 is logged as letter A and set 2 as B. The keys belong to the set, not to the mode: set 2
  // logs off with E and J where set 1 takes G and Y.
  const SampleCall kCalls[] = {
      {"-ANSI", "1", "G", "Y", "Keyword search", "ANSI", "A"},
      {"-ANSI", "2", "E", "J", "Stichwortsuche", "ANSI", "B"},
      {"-ASCII", "1", "G", "Y", "Keyword search", "ASCII", "A"},
      {"-ASCII", "2", "E", "J", "Stichwortsuche", "ASCII", "B"},
  };
  for (const SampleCall& c : kCalls) {
    SCOPED_TRACE(std::string(c.mode) + " set " + c.set);
    const ScratchDir dir;
    // Each row works on a copy of its own, so the door writes its log there instead of in the
    // source tree, and no row sees the lines of another.
    std::filesystem::copy(std::string(NELK_SOURCE_DIR) + "/examples", dir.path(),
                          std::filesystem::copy_options::recursive);
    // The log is compared as a whole below, so one older line would fail the row. remove() only
    // returns false when there is no such file.
    std::filesystem::remove(dir.PathOf("NELK.LOG"));  // left by a sysop's run in examples/
    DoorOptions options;
    options.line = LineKind::kStdioPty;
    options.args = {"-P0", "-NANNA", c.mode};
    options.workDir = dir.path();
    DoorProcess door(options);
    ASSERT_TRUE(door.ReadUntil(Side::kCaller, "Sprache", 15s));
    door.Drain(200ms);
    ASSERT_TRUE(door.Send(std::string(c.set) + "\r"));
    ASSERT_TRUE(door.ReadUntil(Side::kCaller, c.menuText, 15s));
    door.Drain(200ms);
    ASSERT_TRUE(door.Send(std::string(c.menuKey) + "\r"));
    // The log-off question is not awaited by its text, because a row holds only the answer to it.
    door.Drain(200ms);
    ASSERT_TRUE(door.Send(std::string(c.yes) + "\r"));
    ASSERT_EQ(Exited(0), door.WaitExit(15s)) << door.Describe();
    const std::string& sent = door.CallerBytes();
    EXPECT_NE(std::string::npos, sent.find("Wiedersehen")) << "no exit screen";
    if (std::string(c.mode) == "-ASCII") {
      for (const char byte : sent) {
        // Escape (27) is outside this set, so a single ANSI sequence fails the test. The cast
        // prints a byte such as 0x81 as 129, where a signed char would show -127.
        ASSERT_TRUE(byte == '\n' || byte == '\r' || byte == '\f' || (byte >= 32 && byte < 127))
            << "an ASCII caller got byte " << static_cast<int>(static_cast<unsigned char>(byte));
      }
    }
    // A missing log counts as an empty one, so it fails in the comparison below.
    const ParsedLog log = ParseDoorLog(ReadDoorLog(dir.path()).value_or(""));
    const std::vector<std::string> expected = {
        "Online: ANNA", std::string("MODE: ") + c.logMode + " / " + c.letter, "* OFFLINE *"};
    EXPECT_EQ(expected, LogTexts(log));
  }
}

TEST(SampleSetup, TheSampleLibraryAnswersASearchAndShowsAnItem) {
  const ScratchDir dir;
  std::filesystem::copy(std::string(NELK_SOURCE_DIR) + "/examples", dir.path(),
                        std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir.PathOf("NELK.LOG"));
  DoorOptions options;
  options.line = LineKind::kStdioPty;
  options.args = {"-P0", "-NANNA", "-ANSI"};
  options.workDir = dir.path();
  options.env = {{"NELK_DRIVE_N", dir.path()}};
  DoorProcess door(options);
  // Each pair is a text to wait for and the keys to send then; empty keys make the step a mere
  // check. The search prompt comes twice: the first time it gets the words, the second time a bare
  // return, which leads back to the menu.
  const std::pair<const char*, const char*> kSteps[] = {
      {"ITEMS: 32\n\r", ""},        {"Sprache", "1\r"},
      {"Your choice:", "K\r"},       {"Keywords to search for:", "modem cable\r"},
      {" 2 items found.", "\r"},     {" 2. ", "2\r"},
      {"NULLMDM.TXT", ""},           {"(in BBS and modem know-how)", "Q\r"},
      {"[Q]uit", "Q\r"},             {"Keywords to search for:", "\r"},
      {"Your choice:", "G\r"},       {"log off?", "Y\r"},
  };
  for (const auto& [prompt, keys] : kSteps) {
    ASSERT_TRUE(door.ReadUntil(Side::kCaller, prompt, 15s)) << "before " << keys;
    door.Drain(100ms);
    if (*keys != '\0') {
      ASSERT_TRUE(door.Send(keys));
    }
  }
  ASSERT_EQ(Exited(0), door.WaitExit(15s)) << door.Describe();
  const std::vector<std::string> log = LogTexts(ParseDoorLog(ReadDoorLog(dir.path()).value_or("")));
  // Only this one line is required; the other lines of the log are left open.
  EXPECT_NE(log.end(), std::find(log.begin(), log.end(),
                                 "Reading N:\\ITEMS\\BBS\\NULLMDM.TXT"));
}

}  // namespace
}  // namespace nelk

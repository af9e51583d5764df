// Items whose lines run to hundreds of megabytes or gigabytes: bounded memory, a door that hears.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "harness/door_process.h"
#include "harness/printable_bytes.h"
#include "harness/process_memory.h"
#include "harness/test_board.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kBound = 15s;
constexpr size_t kMiB = 1u << 20;
// The most one long line may add to a program's peak memory.
constexpr long kGrowthLimitKib = 16 * 1024;
// How soon a hang-up, a signal or a stop key during a long read must end it.
constexpr auto kHeardWithin = 3s;

// Writes a file of the head, then `size` bytes of 'w' and blanks with no line
// end, then the tail; written in pieces, never held whole.
void WriteLongLineFile(const std::string& path, const std::string& head, size_t size,
                       const std::string& tail) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << head;
  std::string chunk;
  while (chunk.size() < kMiB) chunk += "word ";
  chunk.resize(kMiB);
  for (size_t written = 0; written < size; written += chunk.size()) out << chunk;
  out << tail;
}

// Writes a sparse file of the lines and then `size` NUL bytes that take no
// disk: a line of nothing but NULs, as long as the file.
void WriteSparseFile(const std::string& path, const std::string& lines, off_t size) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << lines;
  }
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(lines.size()) + size), 0);
}

class LongLine : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBoard(dir_, NumberedItems(3));
    // Item 2's first text line runs to 128 MiB; item 3 is 64 GiB of NULs (a sparse file).
    WriteLongLineFile(dir_.PathOf("items/ITEM2.TXT"), "common\r\nTitle 2\r\nstart ",
                      128 * kMiB, " LONGEND\r\nthe next line\r\n");
    WriteSparseFile(dir_.PathOf("items/ITEM3.TXT"), "common\r\nTitle 3\r\n", off_t{64} << 30);
  }
  ScratchDir dir_;
};

// The builder needs 60 and 70 bytes of an item's first lines: a first line of
// 128 MiB costs it no more memory than a short one.
TEST_F(LongLine, TheBuilderKeepsItsMemoryOnALongFirstLine) {
  WriteLongLineFile(dir_.PathOf("items/ITEM1.TXT"), "", 128 * kMiB, "\r\ntitle\r\n");
  DoorProcess builder(BoardBuilder(dir_));
  const long peak = PeakMemoryUntilExit(builder, 60s);
  ASSERT_EQ(builder.WaitExit(kBound), Exited(0)) << builder.Describe();
  // An absolute bound, which a sanitizer build's larger baseline keeps too;
  // holding the line took more than 128 MiB.
  EXPECT_LT(peak, 48 * 1024) << "peak " << peak << " KiB";
  const std::string base = dir_.ReadFile("BASE.FIL").value_or("");
  ASSERT_GE(base.size(), 143u);
  std::string words;  // the keywords as stored: blanks gone, in capitals, 60 bytes
  while (words.size() < 60) words += "WORD";
  words.resize(60);
  EXPECT_EQ(base.substr(13, 60), words);
  EXPECT_EQ(base.substr(73, 6), "title ");
}

// The viewer shows what a page can show of a 128 MiB line, and the door's
// memory stays where it was.
TEST_F(LongLine, TheViewerShowsALongLineWithoutHoldingIt) {
  DoorProcess door(BoardDoor(dir_, LineKind::kTelnetSocketNoTerminal, {"-P3", "-ASC"}));
  ASSERT_TRUE(Converse(door, Side::kCaller, {{"Set? ", "1\r"}, {"Choice? ", "L\r"}}));
  const std::optional<long> before = PeakMemoryKib(door.pid());
  ASSERT_TRUE(before);
  ASSERT_TRUE(Converse(door, Side::kCaller,
                       {{"List? ", "2\r"},
                        {"File: ITEM2.TXT", ""},
                        {"start word word", ""},
                        {"Page? ", "\r"},  // the long line's rows fill its page
                        {"the next line\n\r", ""},
                        {"End? ", "Q\r"},
                        {"List? ", "Q\r"}},
                       60s));
  const std::optional<long> after = PeakMemoryKib(door.pid());
  ASSERT_TRUE(after);
  EXPECT_LT(*after - *before, kGrowthLimitKib) << *before << " KiB before, " << *after;
  EXPECT_EQ(door.CallerBytes().find("LONGEND"), std::string::npos);
  door.HangUp();
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
}

// A full-text search reading a 64 GiB item still hears a hang-up, SIGTERM and
// the stop key.
TEST_F(LongLine, AFullTextSearchThroughGigabytesHearsTheCaller) {
  enum class End { kHangUp, kSigterm, kStopKey };
  for (const End end : {End::kHangUp, End::kSigterm, End::kStopKey}) {
    SCOPED_TRACE(end == End::kHangUp ? "hang-up" : end == End::kSigterm ? "SIGTERM" : "ESC");
    DoorProcess door(BoardDoor(dir_, LineKind::kTelnetSocketNoTerminal, {"-P3", "-ASC"}));
    ASSERT_TRUE(Converse(door, Side::kCaller,
                         {{"Set? ", "1\r"}, {"Choice? ", "F\r"}, {"Words? ", "nowhere\r"}}));
    door.Drain(300ms);  // into the 64 GiB item
    const auto at = Clock::now();
    if (end == End::kHangUp) door.HangUp();
    if (end == End::kSigterm) kill(door.pid(), SIGTERM);
    if (end == End::kStopKey) {
      ASSERT_TRUE(door.Send("\x1b"));
      ASSERT_TRUE(door.ReadUntil(Side::kCaller, "Words? ", kBound));
      EXPECT_LT(Clock::now() - at, kHeardWithin);
      ASSERT_TRUE(door.Send("\r"));
      ASSERT_TRUE(door.ReadUntil(Side::kCaller, "Choice? ", kBound));
      door.HangUp();
    }
    const std::optional<ExitStatus> status = door.WaitExit(kBound);
    ASSERT_TRUE(status) << door.Describe();
    if (end != End::kStopKey) {
      EXPECT_LT(Clock::now() - at, kHeardWithin);
    }
    EXPECT_EQ(*status, end == End::kSigterm ? KilledBy(SIGTERM) : Exited(0));
  }
}

}  // namespace
}  // namespace nelk

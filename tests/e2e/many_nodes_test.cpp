// A load test: 32 nodes calling at once while nelkkey rebuilds the index under them.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_log.h"
#include "harness/door_process.h"
#include "harness/printable_bytes.h"
#include "harness/test_board.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

#ifdef NELKKEY_BINARY
constexpr const char* kBuilderBinary = NELKKEY_BINARY;
#else
constexpr const char* kBuilderBinary = "nelkkey";
#endif

constexpr int kNodes = 32;
constexpr int kLongCallNodes = 8;
constexpr auto kBound = 20s;  // for one prompt, under the load of all nodes
constexpr int kDefaultLoadSeconds = 10;

// How long the nodes call: NELK_LOAD_SECONDS, else the default.
int LoadSeconds() {
  const char* value = std::getenv("NELK_LOAD_SECONDS");
  const int seconds = value != nullptr ? std::atoi(value) : 0;
  return seconds > 0 ? seconds : kDefaultLoadSeconds;
}

// The two item sets the rebuilds take turns with. Set A lists 60 items
// (files 61 to 64 have no keyword line), set B all 64; the titles carry the
// set's letter ("Gen A item 7"), the texts never do. Both sets have every
// file name, so no call ever misses a file whichever set is in place.
struct ItemSet {
  char letter;
  int listed;
  const char* keyword;
};
constexpr ItemSet kSetA = {'A', 60, "ALPHA"};
constexpr ItemSet kSetB = {'B', 64, "BETA"};
constexpr int kFiles = 64;

// ITEM01 to ITEM64: in the order of their names, record n is item n.
std::string ItemName(int n) { return (n < 10 ? "ITEM0" : "ITEM") + std::to_string(n); }

std::string ItemFile(const ItemSet& set, int n) {
  const std::string number = std::to_string(n);
  const std::string keywords = n <= set.listed ? std::string("common,") + set.keyword : "";
  std::vector<std::string> lines = {keywords, std::string("Gen ") + set.letter + " item " + number};
  for (int k = 1; k <= 4; ++k) {
    lines.push_back("text of item " + number + " line " + std::to_string(k));
  }
  if (n == 5) lines.push_back("the special marker line");
  return CrLfLines(lines);
}

// The shared home of all nodes, also the index directory: D:\ITEMS is a
// symbolic link, swapped between set A and set B before each rebuild.
class LoadBoard {
 public:
  LoadBoard() {
    WriteOperatorFiles(home_);
    home_.WriteFile("DIR.FIL", CrLfLines({"D:\\ITEMS  " + std::string(board::kItemsDescription)}));
    for (const ItemSet& set : {kSetA, kSetB}) {
      for (int n = 1; n <= kFiles; ++n) {
        home_.WriteFile(std::string("set") + set.letter + "/" + ItemName(n) + ".TXT",
                        ItemFile(set, n));
      }
    }
  }

  const ScratchDir& home() const { return home_; }

  // Puts the set in place in one step (a rename over the old link).
  void UseSet(const ItemSet& set) const {
    const std::string next = home_.PathOf("ITEMS.next");
    std::filesystem::remove(next);
    std::filesystem::create_directory_symlink(home_.PathOf(std::string("set") + set.letter), next);
    std::filesystem::rename(next, home_.PathOf("ITEMS"));
  }

  // One nelkkey run; what went wrong, or nothing.
  std::string Rebuild() const {
    DoorOptions options;
    options.line = LineKind::kLocalPipes;
    options.program = kBuilderBinary;
    options.workDir = home_.path();
    options.env = {{"NELK_DRIVE_D", home_.path()}};
    DoorProcess builder(options);
    const std::optional<ExitStatus> status = builder.WaitExit(60s);
    // 3: the index is written, with set A's items without keywords logged.
    if (status != Exited(0) && status != Exited(3)) {
      return "nelkkey ended with " + (status ? Describe(*status) : "no end");
    }
    if (builder.LocalScreenBytes().find("Done.") == std::string::npos) {
      return "nelkkey did not finish: " + Printable(builder.LocalScreenBytes());
    }
    const ::testing::AssertionResult quiet = NoSanitizerReport(builder);
    return quiet ? std::string() : std::string(quiet.message());
  }

 private:
  ScratchDir home_;
};

// What one call did.
struct CallRecord {
  const ItemSet* loaded = nullptr;
  std::string failure;
};

// A node's calls one after another: each loads the index, then searches,
// lists and reads for a few rounds (on the first nodes: one call for the whole
// time), and logs off.
class Node {
 public:
  Node(const LoadBoard& board, int number, Clock::time_point until)
      : board_(board),
        line_(number % 2 == 0 ? LineKind::kStdioPty : LineKind::kTelnetSocket),
        oneLongCall_(number < kLongCallNodes),
        random_(static_cast<unsigned>(number)),
        until_(until) {}

  std::vector<CallRecord> Run() {
    std::vector<CallRecord> calls;
    while (Clock::now() < until_) {
      calls.push_back(Call());
      if (!calls.back().failure.empty()) break;
    }
    return calls;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // The rounds of one call, chosen at random.
  Script Round(const ItemSet& set) {
    const std::string count = std::to_string(set.listed);
    const std::string gen = std::string("Gen ") + set.letter + " item ";
    const int pick = Pick(1, set.listed);
    const std::string item = std::to_string(pick);
    switch (Pick(0, 3)) {
      case 0:
        return {{"Choice? ", "K\r"},
                {"The areas\n\r", ""},
                {"Keywords? ", std::string(set.keyword) + "\r"},
                {" " + count + " found. List? ", "\r"},
                {"List? ", "N\r"},
                {"List? ", item + "\r"},
                {"About: " + gen + item, ""},
                {"End? ", "Q\r"},
                {"List? ", "Q\r"},
                {"Keywords? ", "\r"}};
      case 1:
        return {{"Choice? ", "L\r"},
                {"All items " + count + " ", ""},
                {"List? ", "J\r"},
                {"Number? ", count + "\r"},
                {gen + count + "\n\r", ""},
                {"List? ", "P\r"},
                {"List? ", "Q\r"}};
      case 2:
        return {{"Choice? ", "F\r"},
                {"Words? ", "special marker\r"},
                {" 1 found. List? ", "\r"},
                {"List? ", "1\r"},
                {"About: " + gen + "5", ""},
                // The viewer marks the search's words.
                {"the \x1b[7mspecial\x1b[27m \x1b[7mmarker\x1b[27m line\n\r", ""},
                {"End? ", "Q\r"},
                {"List? ", "Q\r"},
                {"Words? ", "\r"}};
      default:
        return {{"Choice? ", "O\r"},
                {"Name? ", ItemName(pick) + "\r"},
                {"About: " + gen + item, ""},
                {"End? ", "Q\r"},
                {"Name? ", "\r"},
                {"Choice? ", "R\r"},
                {"About: " + gen + item, ""},
                {"End? ", "Q\r"}};
    }
  }

  CallRecord Call() {
    CallRecord record;
    DoorProcess door(
        BoardDoor(board_.home(), line_, {line_ == LineKind::kStdioPty ? "-P0" : "-P3"}));
    const ::testing::AssertionResult logo = door.ReadUntil(Side::kCaller, "Set? ", kBound);
    if (!logo) return {nullptr, logo.message()};
    const std::string& bytes = door.CallerBytes();
    for (const ItemSet* set : {&kSetA, &kSetB}) {
      const std::string count = "ITEMS: " + std::to_string(set->listed) + "\n\r";
      if (bytes.find(count) != std::string::npos) record.loaded = set;
    }
    if (record.loaded == nullptr) {
      return {nullptr, "no item count of either set: " + Printable(bytes)};
    }
    ::testing::AssertionResult served = Converse(door, Side::kCaller, {{"", "1\r"}}, kBound);
    const int rounds = Pick(1, 4);
    for (int round = 0; served && (oneLongCall_ ? Clock::now() < until_ : round < rounds);
         ++round) {
      served = Converse(door, Side::kCaller, Round(*record.loaded), kBound);
    }
    if (served) {
      served = Converse(door, Side::kCaller,
                        {{"Choice? ", "G\r"}, {"Log off? ", "Y\r"}, {"Bye", ""}}, kBound);
    }
    const std::optional<ExitStatus> status = door.WaitExit(kBound);
    if (!served) {
      record.failure = served.message();
    } else if (status != Exited(0)) {
      record.failure =
          "ended with " + (status ? Describe(*status) : "no end") + "\n" + door.Describe();
    } else if (const ::testing::AssertionResult quiet = NoSanitizerReport(door); !quiet) {
      record.failure = quiet.message();
    } else {
      record.failure = TitlesOfOtherSets(door.CallerBytes(), *record.loaded);
    }
    return record;
  }

  // Every title the caller was shown must be of the set the call loaded.
  static std::string TitlesOfOtherSets(const std::string& bytes, const ItemSet& loaded) {
    for (size_t at = bytes.find("Gen "); at != std::string::npos; at = bytes.find("Gen ", at + 1)) {
      if (at + 4 < bytes.size() && bytes[at + 4] != loaded.letter) {
        return "a title of set " + std::string(1, bytes[at + 4]) + " in a call that loaded set " +
               loaded.letter + ": ..." + Printable(bytes.substr(at > 200 ? at - 200 : 0, 260));
      }
    }
    return "";
  }

  const LoadBoard& board_;
  const LineKind line_;
  const bool oneLongCall_;
  std::mt19937 random_;
  const Clock::time_point until_;
};

// Three doors at once on one home, their steps interleaved: two name their
// nodes with -O, one has no node. Each line of the shared log tells whose it
// is: "Node 1: ...", "Node 2: ...", and the third's "Pid <n>: ...".
TEST(ManyNodes, EveryLogLineNamesTheNodeItCameFrom) {
  const ScratchDir home;
  WriteBoard(home, NumberedItems(3));
  struct Door {
    std::vector<std::string> args;
    std::string tag;
  };
  const Door kDoors[] = {
      {{"-P0", "-O1"}, "Node 1: "},
      {{"-P3", "-NBERT", "-O2"}, "Node 2: "},
      {{"-P0", "-NCARL"}, ""},
  };
  std::vector<std::unique_ptr<DoorProcess>> doors;
  for (const Door& d : kDoors) {
    const LineKind line = d.args[0] == "-P0" ? LineKind::kStdioPty : LineKind::kTelnetSocket;
    doors.push_back(std::make_unique<DoorProcess>(BoardDoor(home, line, d.args)));
  }
  const Script kCall = {{"Set? ", "1\r"}, {"Choice? ", "K\r"}, {"Keywords? ", "COMMON\r"},
                        {" found. List? ", "\r"}, {"List? ", "Q\r"}, {"Keywords? ", "\r"}, {"Choice? ", "G\r"},
                        {"Log off? ", "Y\r"}, {"Bye", ""}};
  for (const Step& step : kCall) {
    for (const std::unique_ptr<DoorProcess>& door : doors) {
      ASSERT_TRUE(Converse(*door, Side::kCaller, {step}, kBound));
    }
  }
  for (const std::unique_ptr<DoorProcess>& door : doors) {
    ASSERT_EQ(Exited(0), door->WaitExit(kBound)) << door->Describe();
  }

  const ParsedLog log = ParseDoorLog(ReadDoorLog(home.path()).value_or(""));
  ASSERT_EQ("", log.error);
  const std::vector<std::vector<std::string>> kTexts = {
      {"Online: ANNA", "MODE: ANSI / A", "* OFFLINE *"},
      {"Online: BERT", "MODE: ANSI / A", "* OFFLINE *"},
      {"Online: CARL", "MODE: ANSI / A", "* OFFLINE *"},
  };
  std::vector<std::vector<std::string>> byDoor(std::size(kDoors));
  for (const LogLine& line : log.lines) {
    const std::string& text = line.text;
    size_t door = 2;
    if (text.rfind("Node 1: ", 0) == 0) door = 0;
    if (text.rfind("Node 2: ", 0) == 0) door = 1;
    EXPECT_EQ(line.pid, door == 2 ? std::optional<int>(doors[2]->pid()) : std::nullopt) << text;
    byDoor[door].push_back(text.substr(kDoors[door].tag.size()));
  }
  for (size_t door = 0; door < doors.size(); ++door) {
    EXPECT_TRUE(TakeCallerAddress(byDoor[door], *doors[door])) << door;
  }
  EXPECT_EQ(kTexts, byDoor);
}

TEST(ManyNodes, ThirtyTwoCallersWhileTheIndexIsRebuilt) {
  const LoadBoard board;
  board.UseSet(kSetA);
  ASSERT_EQ("", board.Rebuild());
  const auto until = Clock::now() + std::chrono::seconds(LoadSeconds());

  std::atomic<bool> calling{true};
  std::vector<std::string> rebuildFailures;
  int rebuilds = 0;
  std::thread rebuilder([&] {
    for (bool useB = true; calling; useB = !useB) {
      board.UseSet(useB ? kSetB : kSetA);
      std::string failure = board.Rebuild();
      ++rebuilds;
      if (!failure.empty()) rebuildFailures.push_back(std::move(failure));
      std::this_thread::sleep_for(20ms);
    }
  });
  std::vector<std::vector<CallRecord>> calls(kNodes);
  std::vector<std::thread> nodes;
  for (int n = 0; n < kNodes; ++n) {
    nodes.emplace_back([&, n] {
      try {
        calls[static_cast<size_t>(n)] = Node(board, n, until).Run();
      } catch (const std::exception& error) {
        calls[static_cast<size_t>(n)].push_back(
            {nullptr, std::string("could not call: ") + error.what()});
      }
    });
  }
  for (std::thread& node : nodes) node.join();
  calling = false;
  rebuilder.join();

  EXPECT_EQ(std::vector<std::string>{}, rebuildFailures);
  size_t total = 0;
  size_t loadedA = 0;
  size_t loadedB = 0;
  for (size_t n = 0; n < calls.size(); ++n) {
    for (const CallRecord& call : calls[n]) {
      ++total;
      EXPECT_EQ("", call.failure) << "node " << n;
      loadedA += call.loaded == &kSetA ? 1 : 0;
      loadedB += call.loaded == &kSetB ? 1 : 0;
    }
  }
  // The rebuilds really changed the index under the calls.
  EXPECT_GT(rebuilds, 2);
  EXPECT_GT(loadedA, 0u);
  EXPECT_GT(loadedB, 0u);

  // The one log of all nodes: every line whole, no error, every call logged off.
  const ParsedLog log = ParseDoorLog(ReadDoorLog(board.home().path()).value_or(""));
  EXPECT_EQ("", log.error);
  size_t online = 0;
  size_t offline = 0;
  for (const std::string& text : LogTexts(log)) {
    EXPECT_EQ(std::string::npos, text.find("ERROR")) << text;
    online += text.rfind("Online: ", 0) == 0 ? 1 : 0;
    offline += text == "* OFFLINE *" ? 1 : 0;
  }
  EXPECT_EQ(total, online);
  EXPECT_EQ(total, offline);
  std::cout << "[ load     ] " << total << " calls on " << kNodes << " nodes in " << LoadSeconds()
            << " s (" << loadedA << " with set A, " << loadedB << " with set B), " << rebuilds
            << " rebuilds\n";
}

}  // namespace
}  // namespace nelk

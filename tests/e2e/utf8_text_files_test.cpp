// A library of UTF-8 and CP437 text files: indexed and shown in CP437, found by words with umlauts.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_process.h"
#include "harness/finished_run.h"
#include "harness/printable_bytes.h"
#include "harness/test_board.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;

constexpr auto kBound = 15s;
constexpr size_t kRecordSize = 143;

std::string LfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The records of an index, sorted: the builder's order is the directory's.
std::vector<std::string> Records(const std::string& base) {
  std::vector<std::string> records;
  for (size_t at = 0; at + kRecordSize <= base.size(); at += kRecordSize) {
    records.push_back(base.substr(at, kRecordSize));
  }
  std::sort(records.begin(), records.end());
  return records;
}

// A sysop's library as Linux editors write it (UTF-8, LF, one file with a
// byte-order mark) beside items of a DOS board (CP437, CR LF), one of which
// holds bytes that read as UTF-8 by chance further on, and one whose first
// high bytes do: the rule of the first one decides.
class Utf8TextFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteOperatorFiles(dir_);
    dir_.WriteFile("MENU_A.ASC",
                   LfLines({std::string(board::kMenuKeys), "Men\xC3\xBC", "Choice?"}));
    dir_.WriteFile("LINES_A.FIL", LfLines(BoardPromptLines({{33, "Suchw\xC3\xB6rter?"}})));
    dir_.WriteFile("DIR.FIL", LfLines({"; Rezepte \xE2\x80\x93 die Sammlung",
                                       "D:\\ITEMS  K\xC3\xA4se & Brot"}));
    dir_.MakeDir("items");
    dir_.WriteFile("items/KAESE.TXT",
                   "\xEF\xBB\xBF" + LfLines({"K\xC3\xA4se, Sp\xC3\xA4tzle",
                                             "\xE2\x80\x9EK\xC3\xA4sesp\xC3\xA4tzle\xE2\x80\x9C "
                                             "\xE2\x80\x93 nach Omas Art \xF0\x9F\x98\x80",
                                             "Man nehme frischen K\xC3\xA4se\xE2\x80\xA6",
                                             "Dazu \xE2\x80\x98R\xC3\xB6stzwiebeln\xE2\x80\x99 "
                                             "\xE2\x80\x94 reichlich."}));
    dir_.WriteFile("items/BROT.TXT", LfLines({"Brot, Roggen", "Brot \xE2\x80\x93 mit Kruste",
                                              "Ein Brot mit k\xC3\xA4se \xC3\xBC" "berbacken."}));
    dir_.WriteFile("items/FONDUE.TXT",
                   CrLfLines({"K\x84se, Fondue", "Fondue mit K\x84se", "Der K\x84se schmilzt."}));
    dir_.WriteFile("items/RAHMEN.TXT",
                   CrLfLines({"Rahmen", "\xDA\xC4\xBF Rahmen", "\xC4\xBF \xC3\xA4 bleibt"}));
    dir_.WriteFile("items/ZUFALL.TXT", CrLfLines({"Zufall", "\xC3\xB3 Zufall", "\x84"}));
  }

  ScratchDir dir_;
};

TEST_F(Utf8TextFilesTest, AreIndexedInCp437) {
  const FinishedRun build = RunToEnd(BoardBuilder(dir_));
  ASSERT_EQ(build.status, Exited(0)) << build.diagnostics << Printable(build.screen);
  EXPECT_EQ(dir_.ReadFile("NELKKEY.LOG").value_or(""), "");
  const std::string base = dir_.ReadFile("BASE.FIL").value_or("");
  EXPECT_EQ(Records(base),
            Records(IndexRecordBytes("BBROT.TXT", "BROT,ROGGEN", "Brot - mit Kruste") +
                    IndexRecordBytes("BFONDUE.TXT", "K\x84SE,FONDUE", "Fondue mit K\x84se") +
                    IndexRecordBytes("BKAESE.TXT", "K\x84SE,SP\x84TZLE",
                                     "\"K\x84sesp\x84tzle\" - nach Omas Art ?") +
                    IndexRecordBytes("BRAHMEN.TXT", "RAHMEN", "\xDA\xC4\xBF Rahmen") +
                    IndexRecordBytes("BZUFALL.TXT", "ZUFALL", "\xA2 Zufall")))
      << Printable(base);
}

// A directory named in UTF-8 by the sysop's shell, named so in a UTF-8
// DIR.FIL: the line reader gives the path in CP437, and the lookup finds the
// directory by its name's CP437 form.
TEST_F(Utf8TextFilesTest, Utf8DirFilFindsDirectoriesNamedInUtf8) {
  dir_.WriteFile("DIR.FIL", LfLines({"D:\\K\xC3\xA4se  K\xC3\xA4se"}));
  dir_.MakeDir("K\xC3\xA4se");
  dir_.WriteFile("K\xC3\xA4se/EMMENTAL.TXT", LfLines({"K\xC3\xA4se", "Emmentaler"}));
  const FinishedRun build = RunToEnd(BoardBuilder(dir_));
  ASSERT_EQ(build.status, Exited(0)) << build.diagnostics << Printable(build.screen);
  EXPECT_EQ(dir_.ReadFile("NELKKEY.LOG").value_or(""), "");
  EXPECT_EQ(dir_.ReadFile("BASE.FIL").value_or(""),
            IndexRecordBytes("BEMMENTAL.TXT", "K\x84SE", "Emmentaler"));
}

// The texts a caller sees, in the caller's charset: CP437 bytes, or their
// UTF-8 forms for a UTF-8 caller.
struct CallerTexts {
  std::vector<std::string> titles;
  std::string header;
  std::string text;
  std::string wordsPrompt;
  std::vector<std::string> typedCheese;  // KÄSE and käse as the caller's keys send them
};

const CallerTexts kCp437Caller = {
    {"\"K\x84sesp\x84tzle\" - nach Omas Art ?", "Brot - mit Kruste", "Fondue mit K\x84se",
     "\xDA\xC4\xBF Rahmen", "\xA2 Zufall"},
    "File: KAESE.TXT    (in K\x84se & Brot)",
    "Man nehme frischen K\x84se...\n\rDazu 'R\x94stzwiebeln' - reichlich.\n\r",
    "Suchw\x94rter? ",
    {"K\x8ESE", "k\x84se"},
};

const CallerTexts kUtf8Caller = {
    {"\"K\xC3\xA4sesp\xC3\xA4tzle\" - nach Omas Art ?", "Brot - mit Kruste",
     "Fondue mit K\xC3\xA4se", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 Rahmen", "\xC3\xB3 Zufall"},
    "File: KAESE.TXT    (in K\xC3\xA4se & Brot)",
    "Man nehme frischen K\xC3\xA4se...\n\rDazu 'R\xC3\xB6stzwiebeln' - reichlich.\n\r",
    "Suchw\xC3\xB6rter? ",
    {"K\xC3\x84SE", "k\xC3\xA4se"},
};

// Every caller reads the title list and the text right and finds the cheese
// by keyword (two items) and by full text (three) as KÄSE and as käse.
TEST_F(Utf8TextFilesTest, EveryCallerReadsThemAndFindsWordsWithUmlauts) {
  ASSERT_EQ(RunToEnd(BoardBuilder(dir_)).status, Exited(0));
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8 caller" : "CP437 caller");
    const CallerTexts& shown = utf8 ? kUtf8Caller : kCp437Caller;
    std::vector<std::string> args = {"-P3", "-ASC"};
    if (utf8) args.push_back("-CUTF8");
    DoorProcess door(BoardDoor(dir_, LineKind::kTelnetSocketNoTerminal, args));
    ASSERT_TRUE(
        Converse(door, Side::kCaller, {{"Set? ", "1\r"}, {"Choice? ", "L\r"}, {"List? ", ""}}));
    for (const std::string& title : shown.titles) {
      EXPECT_NE(door.CallerBytes().find(title), std::string::npos) << Printable(title);
    }
    Script script = {{"", "Q\r"},
                     {"Choice? ", "O\r"},
                     {"Name? ", "KAESE\r"},
                     {shown.header, ""},
                     {shown.text, ""},
                     {"End? ", "Q\r"},
                     {"Name? ", "\r"}};
    for (const char* command : {"K", "F"}) {
      script.push_back({"Choice? ", std::string(command) + "\r"});
      const std::string prompt = command == std::string("K") ? "Keywords? " : shown.wordsPrompt;
      for (const std::string& cheese : shown.typedCheese) {
        script.push_back({prompt, cheese + "\r"});
        script.push_back({command == std::string("K") ? " 2 found. List? " : " 3 found. List? ",
                          "N\r"});
      }
      script.push_back({prompt, "\r"});
    }
    script.push_back({"Choice? ", "G\r"});
    script.push_back({"Log off? ", "Y\r"});
    ASSERT_TRUE(Converse(door, Side::kCaller, script));
    EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
    // Nothing of the files' UTF-8 reached the caller as CP437 bytes.
    const std::string& bytes = door.CallerBytes();
    if (utf8) {
      EXPECT_EQ(bytes.find("\xCE\x93\xC3\x87"), std::string::npos);  // E2 80 as CP437, in UTF-8
    } else {
      for (const char* raw : {"\xC3\xA4", "\xE2\x80", "\xEF\xBB\xBF"}) {
        EXPECT_EQ(bytes.find(raw), std::string::npos) << Printable(raw);
      }
    }
  }
}

}  // namespace
}  // namespace nelk

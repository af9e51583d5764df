// The menu, prompt-line and colour files as the door reads them.
#include <gtest/gtest.h>

#include "door/colour_table.h"
#include "door/menu_file.h"
#include "door/prompt_table.h"
#include "fakes/door_run.h"
#include "fakes/fake_call.h"
#include "platform/host_error.h"

namespace nelk {
namespace {

using testing::FakeCall;
using testing::PromptLines;
using testing::RunDoorStep;
using testing::TextFile;

// Each test writes the files it needs into the call's directory before it loads them; a file not
// written is a missing file.
class ScreenFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { fake.Connect(1); }
  FakeCall fake;
};

TEST_F(ScreenFilesTest, PromptLinesPairOddLinesWholeWithEvenFields) {
  // An even line loses its outer blanks and its quotes, but keeps the blanks and the comma between
  // the quotes. The lines after 40 do no harm.
  fake.dir.Write("LINES_A.FIL",
                 TextFile(PromptLines({{1, "  odd, kept whole  "},
                                       {2, "  \"  quoted, blanks  \"  "},
                                       {4, "YN   "},
                                       {6, ""},
                                       {41 - 1, "last"}})) +
                     "P41\r\nP42\r\nP43\r\nP44\r\nP45\r\n");
  ASSERT_FALSE(RunDoorStep([&] { LoadPromptTable(fake.call, "A", "ANS"); }));
  EXPECT_EQ("  odd, kept whole  ", fake.call.prompts[1]);
  EXPECT_EQ("  quoted, blanks  ", fake.call.prompts[2]);
  EXPECT_EQ("YN", fake.call.prompts[4]);
  EXPECT_EQ("", fake.call.prompts[6]);
  EXPECT_EQ("P39", fake.call.prompts[39]);
  EXPECT_EQ("last", fake.call.prompts[40]);
}

// Line 41, the viewer's notice that no hit follows, is taken whole when the
// file has it, else it is the English default; ASCII mode strips it too.
TEST_F(ScreenFilesTest, PromptLine41IsTheFilesOwnOrTheDefault) {
  const struct Case {
    std::vector<std::string> after40;
    const char* mode;
    std::string line41;
  } kCases[] = {
      {{}, "ANS", "No further hit."},
      {{"\x1b[1mKeine, weitere Fundstelle.\x1b[0m"}, "ANS",
       "\x1b[1mKeine, weitere Fundstelle.\x1b[0m"},
      {{"\x1b[1mKeine, weitere Fundstelle.\x1b[0m", "P42"}, "ASC", "Keine, weitere Fundstelle."},
      {{""}, "ANS", ""},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> lines = PromptLines();
    lines.insert(lines.end(), c.after40.begin(), c.after40.end());
    fake.dir.Write("LINES_A.FIL", TextFile(lines));
    ASSERT_FALSE(RunDoorStep([&] { LoadPromptTable(fake.call, "A", c.mode); }));
    EXPECT_EQ(c.line41, fake.call.prompts[41]);
    EXPECT_EQ("P40", fake.call.prompts[40]);
  }
}

TEST_F(ScreenFilesTest, CommaInAnEvenLineShiftsEveryLaterLine) {
  // 41 lines: the comma in line 2 makes its rest prompt line 3, and the file's
  // last line becomes prompt line 40.
  std::vector<std::string> lines = PromptLines({{2, "before, after"}});
  lines.push_back("P41");
  fake.dir.Write("LINES_A.FIL", TextFile(lines));
  ASSERT_FALSE(RunDoorStep([&] { LoadPromptTable(fake.call, "A", "ANS"); }));
  EXPECT_EQ("before", fake.call.prompts[2]);
  // An odd prompt takes the rest of the line whole, so the blank after the comma stays.
  EXPECT_EQ(" after", fake.call.prompts[3]);
  EXPECT_EQ("P3", fake.call.prompts[4]);
  EXPECT_EQ("P39", fake.call.prompts[40]);
}

TEST_F(ScreenFilesTest, ShortOrMissingPromptFileEndsTheDoor) {
  std::vector<std::string> lines = PromptLines();
  // Letter A now has a file of 39 lines, one too few, and letter B has none; both must end the
  // door the same way.
  lines.pop_back();
  fake.dir.Write("LINES_A.FIL", TextFile(lines));
  for (const char* letter : {"A", "B"}) {
    fake.line->ClearSent();
    const auto end = RunDoorStep([&] { LoadPromptTable(fake.call, letter, "ANS"); });
    ASSERT_TRUE(end) << letter;
    EXPECT_EQ(kExitFatal, end->status);
    // The x in the file name is sent as it stands, not replaced by the letter asked for.
    EXPECT_EQ("NO OR BAD FILE LINES_x.FIL\n\n\rProgram aborted\n\r", fake.line->sent());
  }
  // The log keeps the lines of both rounds, while the sent text is cleared before each.
  const std::vector<std::string> expected(2, "NO OR BAD FILE LINES_x.FIL");
  EXPECT_EQ(expected, fake.LogTexts());
}

TEST_F(ScreenFilesTest, AsciiPromptLinesLoseTheirColours) {
  fake.dir.Write("LINES_B.FIL", TextFile(PromptLines({{7, "\x1b[1;33mNothing\x1b[0m found"},
                                                      {8, "\"\x1b[1;31mRed, too\""}})));
  LoadPromptTable(fake.call, "B", "ASC");
  EXPECT_EQ("Nothing found", fake.call.prompts[7]);
  EXPECT_EQ("Red, too", fake.call.prompts[8]);
}

TEST_F(ScreenFilesTest, ColoursUseTheTextBeforeTheFirstBlank) {
  fake.dir.Write("COLOR.FIL", "1;33 prompts, bold yellow\r\n0;37,1;32 titles\r\n");
  // Commas and line ends both part the fields, so these two lines fill four colours. Each text is
  // put after a leading 0, which resets the attributes before the new ones apply.
  LoadColourTable(fake.call);
  // The comma in the first line's remark starts the second field.
  EXPECT_EQ("\x1b[0;1;33m", fake.call.colours[1]);
  // The field " bold yellow" loses its leading blank and is cut at the next one; the word left is
  // used without a check that it is a number.
  EXPECT_EQ("\x1b[0;boldm", fake.call.colours[2]);
  EXPECT_EQ("\x1b[0;0;37m", fake.call.colours[3]);
  EXPECT_EQ("\x1b[0;1;32m", fake.call.colours[4]);
}

TEST_F(ScreenFilesTest, MissingColourFileGivesPlainResets) {
  LoadColourTable(fake.call);
  // A missing colour file does not end the door. The text is empty, and a terminal takes an empty
  // parameter as 0, a plain reset.
  for (size_t n = 1; n <= 4; ++n) EXPECT_EQ("\x1b[0;m", fake.call.colours[n]);
}

TEST_F(ScreenFilesTest, CommandKeysAreTheFirstNineCharactersInCapitals) {
  fake.dir.Write("MENU_A.ANS", TextFile({"abcdefghijkl", "screen", "prompt"}));
  LoadCommandKeys(fake.call, "A", "ANS");
  // Slots count from 1, so slot 1 holds A and slot 9 holds I; the letters j to l are left out.
  for (int slot = 1; slot <= 9; ++slot) EXPECT_EQ('A' + slot - 1, fake.call.commandKeys[slot]);
  EXPECT_EQ("ANS", fake.call.screenMode);
  // A shorter key line leaves the later slots as they were.
  fake.dir.Write("MENU_A.ANS", TextFile({"xyz", "prompt"}));
  LoadCommandKeys(fake.call, "A", "ANS");
  EXPECT_EQ('Z', fake.call.commandKeys[3]);
  // The three new keys replaced slots 1 to 3 only, so slot 4 still holds the D of the first file.
  EXPECT_EQ('D', fake.call.commandKeys[4]);
}

TEST_F(ScreenFilesTest, FullMenuSendsAFormFeedTheScreenAndThePrompt) {
  fake.call.state.promptStart = "\r\x1b[K";
  fake.dir.Write("MENU_A.ANS", TextFile({"KL", "\x1b[1mTitle", "", "line", "Choose:"}));
  DrawMenu(fake.call, true, "A", "ANS");
  // The key line is not sent. The empty line still takes a row, and the last line becomes the
  // prompt, with the prompt start before it and one blank after it.
  EXPECT_EQ("\f\x1b[1mTitle\n\r\n\rline\n\r\r\x1b[KChoose: ", fake.line->sent());
  // The prompt alone reuses the kept prompt line.
  fake.line->ClearSent();
  // This relies on the full draw above, which read the prompt line.
  DrawMenu(fake.call, false, "A", "ANS");
  EXPECT_EQ("\r\x1b[KChoose: ", fake.line->sent());
}

TEST_F(ScreenFilesTest, TwoLineMenuAndEmptyLastLine) {
  fake.call.state.promptStart = "\n\r";
  fake.dir.Write("MENU_A.ASC", TextFile({"KL", "Only the prompt"}));
  DrawMenu(fake.call, true, "A", "ASC");
  // With only two lines there is no screen text, so the prompt start follows the form feed at
  // once.
  EXPECT_EQ("\f\n\rOnly the prompt ", fake.line->sent());
  fake.line->ClearSent();
  fake.dir.Write("MENU_A.ASC", TextFile({"KL", "screen", ""}));
  DrawMenu(fake.call, true, "A", "ASC");
  // An empty last line is still the prompt, so "screen" stays a screen line and only the blank
  // follows the prompt start.
  EXPECT_EQ("\fscreen\n\r\n\r ", fake.line->sent());
}

TEST_F(ScreenFilesTest, AnsiMenuFallsBackToTheAsciiFileForEachReading) {
  // The name is in small letters, yet it is found as MENU_A.ASC.
  fake.dir.Write("menu_a.asc", TextFile({"Q", "ascii screen", "prompt"}));
  LoadCommandKeys(fake.call, "A", "ANS");
  EXPECT_EQ('Q', fake.call.commandKeys[1]);
  // The mode kept is that of the file opened, not the one asked for.
  EXPECT_EQ("ASC", fake.call.screenMode);
  // ANS is asked for again, so drawing has to fall back by itself.
  DrawMenu(fake.call, true, "A", "ANS");
  EXPECT_NE(std::string::npos, fake.line->sent().find("ascii screen"));
}

TEST_F(ScreenFilesTest, MissingOrBadMenuEndsTheDoor) {
  const std::string expected = "NO OR BAD FILE MENU_A.ANS OR MENU_A.ASC,  program aborted";
  const struct {
    const char* name;
    std::string bytes;
    const char* mode;
    bool draw;
  } kCases[] = {
      {"MENU_A.ANS", TextFile({"KL", "prompt"}), "ASC", false},  // no fall-back to .ANS
      {"MENU_A.ANS", "", "ANS", false},                          // opens but has no key line
      {"MENU_A.ANS", TextFile({"KL"}), "ANS", true},             // one line cannot be shown
  };
  for (const auto& c : kCases) {
    // A new call for each case keeps the menu file and the log lines of one case out of the next.
    FakeCall local;
    local.Connect(1);
    local.dir.Write(c.name, c.bytes);
    const auto end = RunDoorStep([&] {
      if (c.draw) {
        DrawMenu(local.call, true, "A", c.mode);
      } else {
        LoadCommandKeys(local.call, "A", c.mode);
      }
    });
    ASSERT_TRUE(end) << c.mode;
    EXPECT_EQ(kExitFatal, end->status);
    EXPECT_NE(std::string::npos, local.line->sent().find(expected));
    // The console gets the same message at row 5, column 1, so caller, console and log all name
    // both files, whichever mode was asked for.
    EXPECT_NE(std::string::npos, local.console->screen().find("\x1b[5;1H" + expected));
    EXPECT_EQ(std::vector<std::string>{expected}, local.LogTexts());
  }
}

// A menu file whose reading fails from a given byte on, as a failing disk's.
class MenuFailingFrom final : public ByteSource {
 public:
  MenuFailingFrom(std::string bytes, size_t failAt) : bytes_(std::move(bytes)), failAt_(failAt) {}
  size_t Read(char* buffer, size_t size) override {
    // Only a read that starts at or past failAt_ throws, so the bytes before it are handed out
    // first. This check also keeps failAt_ - pos_ below from wrapping under zero.
    if (pos_ >= failAt_) throw HostError(error_number::kDeviceIoError, "MENU_A.ANS: I/O error");
    // A read is cut short at the failing byte: with failAt 100, a request for 4096 bytes gets 100,
    // and the next call throws.
    const size_t n = std::min({size, failAt_ - pos_, bytes_.size() - pos_});
    bytes_.copy(buffer, n, pos_);
    pos_ += n;
    return n;
  }
  void Seek(uint64_t offset) override { pos_ = static_cast<size_t>(offset); }

 private:
  std::string bytes_;
  size_t failAt_;
  size_t pos_ = 0;
};

// Whichever read of the menu screen fails, the menu is a bad file: also the
// look for a next line right after a line that ends a block of the reader.
TEST_F(ScreenFilesTest, AFailingReadOfTheMenuScreenEndsTheDoor) {
  const std::string expected = "NO OR BAD FILE MENU_A.ANS OR MENU_A.ASC,  program aborted";
  std::string menu = "KLORGHAFS\r\n";
  while (menu.size() < 4096) menu += std::string(62, '=') + "\r\n";
  // Cutting to 4094 bytes and adding a line end makes the last screen line end exactly at byte
  // 4096, so "Choice?" starts the next block.
  menu.resize(4096 - 2);
  menu += "\r\nChoice?\r\n";
  // The key line is 9 letters and a line end, 11 bytes, and each full screen line is 64; byte 100
  // therefore falls in the second screen line, which runs from 75 to 138.
  const struct {
    const char* name;
    size_t failAt;
  } kCases[] = {
      {"after the key line", 11},
      {"inside a screen line", 100},
      {"after a line that ends the first block", 4096},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeCall local;
    local.Connect(1);
    MenuFailingFrom source(menu, c.failAt);
    LineReader lines(source);
    // The screen is sent straight from a reader over the failing source, so no menu file is needed
    // on disk.
    const auto end = RunDoorStep([&] { SendMenuScreen(local.call, lines, "A"); });
    ASSERT_TRUE(end);
    EXPECT_EQ(kExitFatal, end->status);
    EXPECT_EQ(std::vector<std::string>{expected}, local.LogTexts());
  }
}

}  // namespace
}  // namespace nelk

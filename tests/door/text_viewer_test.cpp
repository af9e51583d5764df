// The text viewer: pages, the header, going back, colours across pages, missing files.
#include "door/text_viewer.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <optional>

#include "door/hit_marks.h"
#include "door/item_index.h"
#include "door/viewer_words.h"
#include "fakes/door_run.h"
#include "fakes/fake_call.h"
#include "fakes/item_database.h"
#include "fakes/look_log.h"
#include "platform/dos_files.h"
#include "platform/host_error.h"
#include "platform/host_file.h"
#include "support/environment_guard.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using testing::FakeCall;
using testing::LookLog;
using testing::NumberedLines;
using testing::PromptLines;
using testing::RunDoorStep;
using testing::TestItem;

class TextViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Connect(1);
    fake.call.state.displayMode = "ASC";
    fake.call.state.promptStart = "\n\r";
    fake.call.state.setLetter = "A";
    testing::SetPromptLines(fake.call.prompts,
                            {{5, "Page?"}, {6, "QNPG"}, {12, "Date:"}, {13, "File:"},
                             {14, "About:"}, {15, "Tell the sysop"}, {16, "Missing"},
                             {18, "End of text"}, {22, "Nothing read yet"}, {31, "End?"},
                             {32, "QTPG"}, {37, "Log off?"}, {38, "YN"}, {40, "in"}});
    fake.call.prompts[41] = "No further hit.";
    fake.call.colours = {"", "<c1>", "<c2>", "<c3>", "<c4>"};
  }
  void Item(const std::vector<std::string>& text, const std::string& dirFile = "") {
    if (!dirFile.empty()) fake.dir.Write("DIR.FIL", dirFile);
    const std::string key = dirFile.empty() ? "ITEM.TXT" : "BITEM.TXT";
    testing::WriteDatabase(fake.dir, {{key, "KW", "The title", text, "ITEM.TXT"}});
    testing::LoadDatabase(fake);
  }
  // How many times text was sent.
  int Count(const std::string& text) const { return testing::CountOf(fake.line->sent(), text); }
  // The first text line of each page sent, in order: what follows colour 2.
  std::vector<std::string> FirstLinesOfPages() const {
    std::vector<std::string> firsts;
    const std::string& sent = fake.line->sent();
    for (size_t at = sent.find("<c2>"); at != std::string::npos; at = sent.find("<c2>", at + 1)) {
      const size_t start = at + 4;
      firsts.push_back(sent.substr(start, sent.find("\n\r", start) - start));
    }
    return firsts;
  }
  // Drive C at the call's home for the rest of the test.
  void DriveCAtHome() {
    driveC.emplace(std::vector<std::string>{"NELK_DRIVE_C"});
    setenv("NELK_DRIVE_C", fake.dir.path().c_str(), 1);
  }
  FakeCall fake;
  std::optional<EnvironmentGuard> driveC;
};

// The header takes six rows of the 24: the name, an empty row, the file, the
// date, the description without the blanks that pad it, an empty row.
TEST_F(TextViewerTest, SixteenLinesFitTheFirstPage) {
  Item(NumberedLines(16));
  fake.line->TypeAnswers({""});
  ShowText(fake.call, 1, "ASC");
  const std::string& sent = fake.line->sent();
  EXPECT_EQ(0u, sent.find("\f<c1>NELK v5.0\n\r\n\rFile: ITEM.TXT\n\rDate:"));
  EXPECT_NE(std::string::npos, sent.find("About: The title\n\r\n\r<c2>line 1\n\r"));
  EXPECT_NE(std::string::npos, sent.find("line 16\n\r\n\r<c1>End of text\n\r\n\r<c1>End? "));
  EXPECT_EQ(0, Count("Page?"));
  EXPECT_EQ(std::vector<std::string>{"Reading ITEM.TXT"}, fake.LogTexts());
  EXPECT_EQ(1u, fake.call.lastItemRecord);
}

TEST_F(TextViewerTest, SeventeenLinesTakeASecondPage) {
  Item(NumberedLines(17));
  fake.line->TypeAnswers({"", ""});
  ShowText(fake.call, 1, "ASC");
  const std::string& sent = fake.line->sent();
  EXPECT_NE(std::string::npos, sent.find("line 16\n\r<c1>Page? "));
  // ASCII: the prompt and the reply are blanked, then the next page follows.
  EXPECT_NE(std::string::npos,
            sent.find("Page? \r" + std::string(15, ' ') + "\r<c2>line 17\n\r\n\r<c1>End of text"));
}

TEST_F(TextViewerTest, LaterPagesHoldTheScreenLengthLessTwo) {
  Item(NumberedLines(16 + 22 + 1));
  fake.line->TypeAnswers({"", "", ""});
  ShowText(fake.call, 1, "ASC");
  const std::string& sent = fake.line->sent();
  EXPECT_NE(std::string::npos, sent.find("line 38\n\r<c1>Page? "));
  EXPECT_NE(std::string::npos, sent.find("<c2>line 39\n\r\n\r<c1>End of text"));
}

TEST_F(TextViewerTest, GoingBackAndReadingAgain) {
  Item(NumberedLines(16 + 22 + 22 + 5));  // four pages
  // Page 1, back (page 1 again with its header), next, next, next (page 4, the
  // end), back from the end (page 3 after a form feed), next, again from the top.
  fake.line->TypeAnswers({"P", "N", "N", "N", "P", "N", "T", "Q"});
  ShowText(fake.call, 1, "ASC");
  EXPECT_EQ(3, Count("\f<c1>NELK v5.0"));
  EXPECT_EQ(1, Count("\f<c2>line 39"));
  EXPECT_EQ(2, Count("<c2>line 61"));
  EXPECT_EQ(2, Count("End of text"));
}

// Each page begins in the colour in force where it began, also when the
// caller goes back to it from a page whose text changed the colour, and the
// text read again from the top begins in colour 2.
TEST_F(TextViewerTest, GoingBackRestoresTheColourThePageBeganWith) {
  std::vector<std::string> text = NumberedLines(16 + 22 + 10);  // three pages
  text[1] = "\x1b[0;31mred";     // page 1: page 2 begins red
  text[20] = "\x1b[1;32mgreen";  // page 2: page 3 begins green
  Item(text);
  fake.call.state.promptStart = "\r\x1b[K";
  // Page 2, page 3 (the end), back to page 2, page 3 again, from the top.
  fake.line->TypeAnswers({"", "", "P", "", "T", "Q"});
  ShowText(fake.call, 1, "ANS");
  EXPECT_EQ(1, Count("\f\x1b[0;31mline 17"));  // page 2 after going back, red as first
  EXPECT_EQ(0, Count("\x1b[1;32mline 17"));
  EXPECT_EQ(2, Count("\x1b[1;32mline 39"));
  EXPECT_EQ(2, Count("\n\r\n\r<c2>line 1\n\r"));  // page 1 both times in colour 2
}

// Down and Page Down show the next page, Up and Page Up the previous one;
// at the end-of-text prompt there is no next page and Down leaves the prompt
// as it is. None of them is echoed.
TEST_F(TextViewerTest, PageKeysPageForwardAndBack) {
  Item(NumberedLines(16 + 22 + 10));  // three pages
  const char* const kKeys[] = {"\x1b[B", "\x1b[6~", "\x1b[B", "\x1b[A", "\x1b[5~", "Q\r"};
  double at = 0;
  for (const char* key : kKeys) fake.line->Type(key, at += 0.2);
  ShowText(fake.call, 1, "ASC");
  const std::vector<std::string> expected = {"line 1", "line 17", "line 39", "line 17", "line 1"};
  EXPECT_EQ(expected, FirstLinesOfPages());
  EXPECT_EQ(2, Count("End? "));  // Down at the end asked again
  EXPECT_EQ(4, Count("Page? "));
  EXPECT_EQ(std::string::npos, fake.line->sent().find('\x1b'));
}

// A page fills the rows of the screen: a line counts the rows it wraps to at
// the screen's width, and one that does not fit in the rows left begins the
// next page, unless it is the page's first line, which is shown whole.
TEST_F(TextViewerTest, PagesCountTheRowsTheirLinesWrapTo) {
  const std::string kLong = "long" + std::string(196, 'x');    // 3 rows at 80, 5 at 40
  const std::string kHuge = "huge" + std::string(2396, 'x');   // 30 rows at 80
  const auto lines = [](int n, std::vector<std::string> after) {
    std::vector<std::string> text = NumberedLines(n);
    text.insert(text.end(), after.begin(), after.end());
    return text;
  };
  const struct Case {
    const char* what;
    int width;
    std::vector<std::string> text;
    std::string firstOfPage2;
    std::string firstOfPage3;
  } kCases[] = {
      {"a long line fills page 1", 80, lines(13, {kLong, "after"}), "after", ""},
      {"a long line that does not fit", 80, lines(14, {kLong, "after"}), kLong, ""},
      {"a narrower screen", 40, lines(11, {kLong, "after"}), "after", ""},
      {"a narrower screen, one line more", 40, lines(12, {kLong, "after"}), kLong, ""},
      {"a line longer than a page", 80, lines(16, {kHuge, "after"}), kHuge, "after"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Item(c.text);
    fake.call.state.screenWidth = c.width;
    fake.line->ClearSent();
    // Enter to the last page, and Enter there leaves.
    fake.line->TypeAnswers(std::vector<std::string>(c.firstOfPage3.empty() ? 2 : 3, ""));
    ShowText(fake.call, 1, "ASC");
    const std::vector<std::string> firsts = FirstLinesOfPages();
    ASSERT_LE(2u, firsts.size());
    EXPECT_EQ(c.firstOfPage2, firsts[1]);
    if (!c.firstOfPage3.empty()) {
      ASSERT_EQ(3u, firsts.size());
      EXPECT_EQ(c.firstOfPage3, firsts[2]);
    }
  }
}

// The first page leaves the rows its header takes: six for an item, seven
// when the file's designation wraps, two for the help file.
TEST_F(TextViewerTest, TheFirstPageLeavesTheRowsOfItsHeader) {
  const std::string kLongDescription(70, 'd');
  const struct Case {
    const char* what;
    std::string dirFile;
    size_t record;
    std::string lastOfPage1;
  } kCases[] = {
      {"an item", "", 1, "line 16"},
      {"an item whose designation wraps", "C:\\SCRATCH  " + kLongDescription + "\r\n", 1,
       "line 15"},
      {"the help file", "", 0, "line 20"},
  };
  DriveCAtHome();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> file = {"KW", "The title"};
    for (const std::string& line : NumberedLines(30)) file.push_back(line);
    Item(NumberedLines(30), c.dirFile);
    fake.dir.Write("SCRATCH/ITEM.TXT", testing::TextFile(file));
    fake.dir.Write("HELP_A.TXT", testing::TextFile(file));
    fake.line->ClearSent();
    fake.line->TypeAnswers({"Q"});
    ShowText(fake.call, c.record, "ASC");
    EXPECT_NE(std::string::npos, fake.line->sent().find(c.lastOfPage1 + "\n\r<c1>Page? "))
        << fake.line->sent();
  }
}

TEST_F(TextViewerTest, RepliesMustBeOneKeyAndEnterAtTheEndLeaves) {
  Item(NumberedLines(3));
  fake.line->TypeAnswers({"QX", "X", ""});
  ShowText(fake.call, 1, "ASC");
  EXPECT_EQ(3, Count("End? "));
}

TEST_F(TextViewerTest, ShortKeyLinesMakeEnterGoBackOrLogOff) {
  Item(NumberedLines(30));
  fake.call.prompts[6] = "QN";  // keys 3 and 4 empty: Enter is key 3, going back
  fake.line->TypeAnswers({"", "Q"});
  ShowText(fake.call, 1, "ASC");
  EXPECT_EQ(2, Count("\f<c1>NELK v5.0"));

  fake.line->ClearSent();
  fake.call.prompts[6] = "QNP";  // key 4 empty: Enter asks the log-off question
  fake.line->TypeAnswers({"", "N", "Q"});
  ShowText(fake.call, 1, "ASC");
  EXPECT_EQ(1, Count("Log off?"));
  EXPECT_EQ(1, Count("\f<c1>NELK v5.0"));
}

TEST_F(TextViewerTest, ColoursCarryOverPageBreaksInAnsiMode) {
  std::vector<std::string> text = NumberedLines(20);
  text[2] = "\x1b[0;31mred \x1b[1;33myellow";
  text[4] = "broken \x1b[1";  // a last ESC without "m" leaves the colour as it was
  Item(text);
  fake.call.state.promptStart = "\r\x1b[K";
  fake.line->TypeAnswers({"", "Q"});
  ShowText(fake.call, 1, "ANS");
  const std::string& sent = fake.line->sent();
  EXPECT_NE(std::string::npos, sent.find("\x1b[1;33mline 17"));
  EXPECT_NE(std::string::npos, sent.find("\r\x1b[K\x1b[A"));

  fake.line->ClearSent();
  fake.line->TypeAnswers({"", "Q"});
  ShowText(fake.call, 1, "ASC");
  EXPECT_NE(std::string::npos, fake.line->sent().find("red yellow\n\r"));
  EXPECT_NE(std::string::npos, fake.line->sent().find("<c2>line 17"));
}

TEST_F(TextViewerTest, HeaderNamesTheDirectoryAndTheDate) {
  Item({"text"}, "C:\\SCRATCH  Games and puzzles\r\n");
  setenv("NELK_DRIVE_C", fake.dir.path().c_str(), 1);
  std::tm when{};
  when.tm_year = 88;
  when.tm_mon = 11;
  when.tm_mday = 1;
  when.tm_hour = 12;
  const timespec times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
  fake.dir.Write("SCRATCH/ITEM.TXT", "KW\r\nThe title\r\ntext\r\n");
  ASSERT_EQ(0, utimensat(AT_FDCWD, (fake.dir.path() + "/SCRATCH/ITEM.TXT").c_str(), times, 0));
  fake.line->TypeAnswers({""});
  ShowText(fake.call, 1, "ASC");
  unsetenv("NELK_DRIVE_C");
  const std::string& sent = fake.line->sent();
  EXPECT_NE(std::string::npos, sent.find("File: ITEM.TXT     (in Games and puzzles)\n\r"
                                         "Date: 12-1-1988\n\r"));
}

TEST_F(TextViewerTest, PagesBeyondFiftyAndFarPositionsGoBackLikeAnyOther) {
  std::vector<std::string> text;
  for (int i = 1; i <= 15 + 22 * 60; ++i) {
    text.push_back("line " + std::to_string(i) + " " + std::string(60, 'x'));  // 90 KB in all
  }
  Item(text);
  std::vector<std::string> answers(55, "N");
  answers.push_back("P");
  answers.push_back("Q");
  fake.line->TypeAnswers(answers, 0.01);
  ShowText(fake.call, 1, "ASC");
  // Page 56 was shown, then page 55 again: its first line is line 16 + 22 * 53 + 1.
  EXPECT_EQ(2, Count("<c2>line 1183 "));
  EXPECT_EQ(1, Count("\f<c2>line 1183 "));
}

TEST_F(TextViewerTest, LogOffFromTheViewer) {
  Item(NumberedLines(3));
  fake.line->TypeAnswers({"G", "Y"});
  ASSERT_TRUE(RunDoorStep([&] { ShowText(fake.call, 1, "ASC"); }));
  EXPECT_EQ("* OFFLINE *", fake.LogTexts().back());
}

TEST_F(TextViewerTest, MissingItemOrHelpFileGivesTheNoticeAndOneAnswer) {
  testing::WriteDatabase(fake.dir, {{"GONE.TXT", "KW", "Gone", {}, "", false}});
  testing::LoadDatabase(fake);
  fake.line->TypeAnswers({"anything"});
  ShowText(fake.call, 1, "ASC");
  EXPECT_EQ("\n\rMissing\n\r\n\rTell the sysop\n\ranything", fake.line->sent());
  EXPECT_EQ(0u, fake.call.lastItemRecord);
  fake.line->TypeAnswers({""});
  ShowHelp(fake.call);
  const std::vector<std::string> expected = {"File not found: GONE.TXT",
                                             "No file HELP.ASC or HELP.ANS found"};
  EXPECT_EQ(expected, fake.LogTexts());
}

// The item of C:\ITEMS, one of DIR.FIL's two directories (drive C is the
// call's home), is replaced after indexing by what an uploader could put
// there: only a link to an item of the other directory is shown; the rest
// is not there, and nothing of the file outside reaches the caller.
TEST_F(TextViewerTest, AnItemThatIsNoRegularFileOfTheLibraryIsNotThere) {
  DriveCAtHome();
  const ScratchDir outside;
  outside.WriteFile("shadow", "root:SECRET:0:0\r\nsecret\r\nthe secret text\r\n");
  fake.dir.Write("MENU_A.ANS", "KLORGHAFS\r\nmenu\r\nthe menu text\r\n");
  fake.dir.Write("MORE/OTHER.TXT", "KW\r\nOther\r\nthe shared text\r\n");
  struct Case {
    const char* what;
    std::string target;  // empty: a FIFO
    bool shown;
  };
  const Case kCases[] = {
      {"a FIFO", "", false},
      {"a link to a device", "/dev/zero", false},
      {"a link out of the library", outside.PathOf("shadow"), false},
      {"a link to an operator file", fake.dir.PathOf("MENU_A.ANS"), false},
      {"a link to a directory of the library", fake.dir.PathOf("MORE"), false},
      {"a link to an item of the other directory", fake.dir.PathOf("MORE/OTHER.TXT"), true},
  };
  fake.dir.Write("DIR.FIL", "C:\\ITEMS  Items\r\nC:\\MORE  More\r\n");
  testing::WriteDatabase(fake.dir, {{"BITEM.TXT", "KW", "Title", {"text"}, "ITEMS/ITEM.TXT"}});
  testing::LoadDatabase(fake);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.target.empty()) {
      fake.dir.MakeFifo("ITEMS/ITEM.TXT");
    } else {
      fake.dir.MakeLink(c.target, "ITEMS/ITEM.TXT");
    }
    fake.line->TypeAnswers({""});
    ShowText(fake.call, 1, "ASC");
    const std::string& sent = fake.line->sent();
    EXPECT_EQ(sent.find("SECRET"), std::string::npos);
    if (c.shown) {
      EXPECT_NE(sent.find("the shared text"), std::string::npos) << sent;
      EXPECT_EQ(fake.LogTexts().back(), "Reading C:\\ITEMS\\ITEM.TXT");
    } else {
      EXPECT_EQ(sent, "\n\rMissing\n\r\n\rTell the sysop\n\r");
      EXPECT_EQ(fake.LogTexts().back(), "File not found: C:\\ITEMS\\ITEM.TXT");
    }
    fake.line->ClearSent();
  }
}

// The viewer looks for an item first in a library of the item's own
// directory alone, then in the whole library: what it shows must be what
// the whole library opens, whether the item is a plain file, a link within
// its directory or to another one, a link out, a file below a directory, or
// in a directory reached through a link or by another case.
TEST_F(TextViewerTest, TheViewerShowsWhatTheWholeLibraryOpens) {
  DriveCAtHome();
  const ScratchDir outside;
  outside.WriteFile("SHADOW.TXT", "KW\r\nShadow\r\nthe text outside\r\n");
  fake.dir.Write("DIR.FIL", "C:\\ITEMS  Items\r\nC:\\more  More\r\nC:\\LINKED  Linked\r\n");
  struct Case {
    std::string key;
    std::string linkTarget;  // empty: a file of the key's text at file
    std::string file;
    bool shown;
  };
  const Case kCases[] = {
      {"BPLAIN.TXT", "", "ITEMS/PLAIN.TXT", true},
      {"BSAME.TXT", "PLAIN.TXT", "ITEMS/SAME.TXT", true},
      {"BOTHER.TXT", fake.dir.PathOf("MORE/OTHER.TXT"), "ITEMS/OTHER.TXT", true},
      {"BUP.TXT", "../MORE/OTHER.TXT", "ITEMS/UP.TXT", true},
      {"BOUT.TXT", outside.PathOf("SHADOW.TXT"), "ITEMS/OUT.TXT", false},
      {"BSUB\\DEEP.TXT", "", "ITEMS/SUB/DEEP.TXT", false},
      {"BSUB\\BACK.TXT", "../PLAIN.TXT", "ITEMS/SUB/BACK.TXT", true},
      {"BMISSING.TXT", "", "", false},
      {"COTHER.TXT", "", "MORE/OTHER.TXT", true},
      {"DPLAIN.TXT", "", "", true},  // ITEMS/PLAIN.TXT through the linked directory
  };
  std::vector<TestItem> items;
  for (const Case& c : kCases) {
    items.push_back({c.key, "KW", "Title", {"the text of " + c.key}, c.file,
                     c.linkTarget.empty() && !c.file.empty()});
  }
  testing::WriteDatabase(fake.dir, items);
  fake.dir.MakeLink(fake.dir.PathOf("ITEMS"), "LINKED");
  for (const Case& c : kCases) {
    if (!c.linkTarget.empty()) fake.dir.MakeLink(c.linkTarget, c.file);
  }
  testing::LoadDatabase(fake);
  for (size_t n = 1; n <= std::size(kCases); ++n) {
    const Case& c = kCases[n - 1];
    SCOPED_TRACE(c.key);
    const std::string path = ResolveItemPath(fake.call, fake.call.index.names[n - 1]);
    bool opened = true;
    try {
      HostFile::OpenItem(LibraryOfCall(fake.call), HostPath(fake.call.drives, path));
    } catch (const HostError&) {
      opened = false;
    }
    fake.line->ClearSent();
    fake.line->TypeAnswers({""});
    ShowText(fake.call, n, "ASC");
    const bool shown = fake.line->sent().find("the text of ") != std::string::npos;
    EXPECT_EQ(opened, shown);
    EXPECT_EQ(c.shown, shown);
    EXPECT_EQ(fake.line->sent().find("outside"), std::string::npos);
  }
}

// A file without its keyword and title lines is read past its end: the
// error goes to the general handling, before anything of the text is shown
// and before the "Reading" line.
TEST_F(TextViewerTest, AFileOfFewerThanTwoLinesIsReadPastItsEnd) {
  struct Case {
    const char* name;
    size_t record;  // 0: the help file
    std::string bytes;
  };
  const Case kCases[] = {
      {"empty item", 1, ""},
      {"item of one line", 1, "keywords\r\n"},
      {"item of one line without its end", 1, "keywords"},
      {"item of NULs and one line", 1, "keywords\r\n\0\0"},
      {"help file of one line", 0, "help\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Item(NumberedLines(3));
    fake.dir.Write(c.record > 0 ? "ITEM.TXT" : "HELP_A.TXT", c.bytes);
    fake.line->ClearSent();
    fake.line->TypeAnswers({""});
    try {
      ShowText(fake.call, c.record, "ASC");
      ADD_FAILURE() << "no error";
    } catch (const HostError& error) {
      EXPECT_EQ(error_number::kInputPastEnd, error.number());
    }
    EXPECT_EQ("", fake.line->sent());
    EXPECT_TRUE(fake.LogTexts().empty());
  }
}

// LastColourOf looks for the line's last ESC many bytes at a time; it must
// find what a look at every byte from the end finds.
TEST(LastColourOf, TheColourOfTheLastEscapeOrTheOneBefore) {
  const auto plain = [](std::string_view line, const std::string& before) {
    for (size_t i = line.size(); i-- > 0;) {
      if (line[i] != '\x1b') continue;
      const size_t m = line.find('m', i);
      return m == std::string_view::npos ? before : std::string(line.substr(i, m - i + 1));
    }
    return before;
  };
  const std::string kLines[] = {
      "",
      "no colour here",
      "\x1b[1;33m",
      "\x1b[1;33mheading\x1b[0m",
      "text \x1b[31mred\x1b[32m green",
      "\x1b[31mred then an ESC with no m \x1b[2",
      "ends in ESC\x1b",
      std::string("\x1b[35m") + std::string(100, 'x') + "\x1b[36mcyan" + std::string(70, 'y'),
      std::string(200, 'z') + "\x1b[0m",
      std::string("a\0b\x1b[7m\0", 9),
      "m before \x1bthe escape",
  };
  for (const std::string& line : kLines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(plain(line, "<before>"), LastColourOf(line, "<before>"));
  }
  EXPECT_EQ("\x1b[36m", LastColourOf("\x1b[31ma\x1b[36mb", "<before>"));
  EXPECT_EQ("<before>", LastColourOf("plain", "<before>"));
}

// A text of a hundred lines "line n" with words on lines 50 and 80.
std::vector<std::string> TextWithHits(const std::string& at50, const std::string& at80) {
  std::vector<std::string> text = NumberedLines(100);
  text[49] = at50;
  text[79] = at80;
  return text;
}

const std::string kOn(kMarkOn);
const std::string kOff(kMarkOff);

// "/" shows the page of the next line with the words, three lines above it
// at its top, on a cleared screen, the words marked; again the next one; at
// the last hit the notice and the prompt again; key 3 then goes back to the
// page shown before.
TEST_F(TextViewerTest, SlashJumpsToTheNextHitAndBackGoesToThePageBefore) {
  Item(TextWithHits("the cat sat", "another CAT"));
  fake.call.state.promptStart = "\r\x1b[K";
  fake.call.viewerWords = ViewerWordsOf("CAT", HitRule::kAllOnOneLine);
  fake.line->TypeAnswers({"/", "/", "/", "P", "Q"});
  ShowText(fake.call, 1, "ANS");
  const std::vector<std::string> pages = {"line 1", "line 47", "line 77", "line 47"};
  EXPECT_EQ(pages, FirstLinesOfPages());
  EXPECT_EQ(1, Count("Page? /\r\x1b[K\x1b[A\f<c2>line 47\n\r"));
  EXPECT_EQ(2, Count("\f<c2>line 47\n\rline 48\n\rline 49\n\rthe " + kOn + "cat" + kOff + " sat"));
  EXPECT_EQ(1, Count("another " + kOn + "CAT" + kOff + "\n\r"));
  EXPECT_EQ(1, Count("Page? /\r\x1b[K<c1>No further hit.\r\x1b[K\x1b[A\n\r\r\x1b[K<c1>Page? P"));
  EXPECT_EQ(3, Count(kOn));  // line 50 on both of its pages, line 80
}

// The words of the rule: all on one line after a full-text search or typed
// at the prompt, one of them after a keyword search; "/" and words make
// those the viewer's words, "/" and a text without a word keeps the words.
TEST_F(TextViewerTest, TheRuleAndTheWordsOfAJump) {
  const struct Case {
    const char* what;
    ViewerWords before;
    std::vector<std::string> replies;
    std::vector<std::string> pages;
    std::vector<std::string> wordsAfter;
  } kCases[] = {
      {"all words", ViewerWordsOf("DOG CAT", HitRule::kAllOnOneLine), {"/", "Q"},
       {"line 1", "line 77"}, {"DOG", "CAT"}},
      {"any word", ViewerWordsOf("DOG CAT", HitRule::kAnyWord), {"/", "/", "Q"},
       {"line 1", "line 47", "line 77"}, {"DOG", "CAT"}},
      {"typed words", {}, {"/cat dog", "Q"}, {"line 1", "line 77"}, {"CAT", "DOG"}},
      {"typed words replace", ViewerWordsOf("HOUND", HitRule::kAnyWord), {"/dog", "Q"},
       {"line 1", "line 47"}, {"DOG"}},
      {"a text without words", ViewerWordsOf("DOG", HitRule::kAnyWord), {"/x ", "Q"},
       {"line 1", "line 47"}, {"DOG"}},
      {"no words at all", {}, {"/", "Q"}, {"line 1"}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Item(TextWithHits("a dog", "a dog and a cat"));
    fake.line->ClearSent();
    fake.call.viewerWords = c.before;
    fake.line->TypeAnswers(c.replies);
    ShowText(fake.call, 1, "ASC");
    EXPECT_EQ(c.pages, FirstLinesOfPages());
    EXPECT_EQ(c.wordsAfter, fake.call.viewerWords.words);
    EXPECT_EQ(c.pages.size() == c.replies.size() ? 0 : 1, Count("No further hit.\n\r"));
  }
}

// ASCII mode: the page of the hit without marks, after a form feed; the
// blanks after the prompt wipe a long reply too.
TEST_F(TextViewerTest, AsciiJumpsWithoutMarks) {
  Item(TextWithHits("the cat sat", "another CAT"));
  fake.line->TypeAnswers({"/cat   the   sat", "Q"});
  ShowText(fake.call, 1, "ASC");
  const std::string& sent = fake.line->sent();
  EXPECT_NE(std::string::npos,
            sent.find("Page? /cat   the   sat\r" + std::string(5 + 17, ' ') + "\r\f<c2>line 47"));
  EXPECT_NE(std::string::npos, sent.find("line 49\n\rthe cat sat\n\r"));
  EXPECT_EQ(std::string::npos, sent.find('\x1b'));
}

// The page of a hit begins in the colour in force at its first line, as
// the text before it left it; going back restores page 1's colour 2.
TEST_F(TextViewerTest, AJumpedPageBeginsInTheColourInForceThere) {
  std::vector<std::string> text = TextWithHits("the cat sat", "");
  text[29] = "\x1b[0;31mred";
  Item(text);
  fake.call.state.promptStart = "\r\x1b[K";
  fake.call.viewerWords = ViewerWordsOf("CAT", HitRule::kAllOnOneLine);
  fake.line->TypeAnswers({"/", "P", "Q"});
  ShowText(fake.call, 1, "ANS");
  EXPECT_EQ(1, Count("\f\x1b[0;31mline 47"));
  EXPECT_EQ(2, Count("\n\r<c2>line 1\n\r"));
}

// "/" at the end-of-text prompt: no page follows, so the notice and the
// prompt again; key 3 goes back from the last page as ever.
TEST_F(TextViewerTest, SlashAtTheEndGivesTheNoticeAndBackStillWorks) {
  std::vector<std::string> text = NumberedLines(16 + 22 + 5);  // three pages
  text[2] = "a cat";
  Item(text);
  fake.call.viewerWords = ViewerWordsOf("CAT", HitRule::kAllOnOneLine);
  fake.line->TypeAnswers({"", "", "/", "P", "Q"});
  ShowText(fake.call, 1, "ASC");
  const std::vector<std::string> pages = {"line 1", "line 17", "line 39", "line 17"};
  EXPECT_EQ(pages, FirstLinesOfPages());
  EXPECT_EQ(1, Count("End? /\r" + std::string(4 + 10, ' ') + "\r<c1>No further hit.\n\r\n\r<c1>End? "));
}

// A stop key while "/" reads a long text: no page is shown and the viewer
// stays on its page, whose next page is still the one after it.
TEST_F(TextViewerTest, AStopKeyDuringTheSearchKeepsThePage) {
  std::vector<std::string> text = NumberedLines(40);
  const std::string kFiller(99, 'x');
  for (int n = 0; n < 30000; ++n) text.push_back(kFiller);  // 3 MB without a hit
  text.push_back("the cat at last");
  Item(text);
  fake.call.viewerWords = ViewerWordsOf("CAT", HitRule::kAllOnOneLine);
  fake.line->Type("/\r\x18", 0.2);  // ^X: an ESC would wait for the rest of a sequence
  fake.line->TypeAnswers({"", "Q"}, 1.0);
  ShowText(fake.call, 1, "ASC");
  const std::vector<std::string> pages = {"line 1", "line 17"};
  EXPECT_EQ(pages, FirstLinesOfPages());
  EXPECT_EQ(0, Count("No further hit."));
  EXPECT_EQ(0, Count("the cat at last"));
}

// A long page looks for a stop key after its first line, after each line
// that completes 2 KiB since the last look, and after its last line; a stop
// key at any of these looks (the parameter: its number, 0 for none) ends
// the viewer there, with nothing more sent.
class TextViewerStopKeyTest : public TextViewerTest, public ::testing::WithParamInterface<int> {};

TEST_P(TextViewerStopKeyTest, APageLooksForTheStopKeyEvery2KiBAndAfterItsLastLine) {
  const int stopAt = GetParam();
  std::vector<std::string> text;
  for (int n = 1; n <= 200; ++n) {
    const std::string number = std::to_string(n);
    text.push_back(std::string(3 - number.size(), '0') + number + std::string(45, '.'));
  }
  const auto lines = [&text](int first, int last) {  // as sent: 50 bytes each
    std::string sent;
    for (int n = first; n <= last; ++n) sent += text[static_cast<size_t>(n - 1)] + "\n\r";
    return sent;
  };
  Item(text);
  fake.call.state.screenLength = 1000;  // one page
  fake.line->TypeAnswers({""});
  auto looks = std::make_unique<LookLog>(std::move(fake.call.line), stopAt);
  const LookLog& log = *looks;
  fake.call.line = std::move(looks);
  fake.call.io.line = fake.call.line.get();
  ShowText(fake.call, 1, "ASC");

  const std::vector<std::string>& between = log.betweenLooks();
  ASSERT_GE(between.size(), 2u);
  EXPECT_TRUE(between[0].ends_with("<c2>" + lines(1, 1)));
  // 41 lines complete 2048 bytes; the last 35 are looked after too.
  const std::vector<std::string> kPage = {lines(2, 42), lines(43, 83), lines(84, 124),
                                          lines(125, 165), lines(166, 200)};
  const size_t shown = stopAt == 0 ? kPage.size() : static_cast<size_t>(stopAt) - 1;
  ASSERT_GT(between.size(), shown);
  for (size_t k = 0; k < shown; ++k) EXPECT_EQ(kPage[k], between[k + 1]) << k;
  if (stopAt == 0) {
    EXPECT_NE(std::string::npos, between[kPage.size() + 1].find("End of text"));
  } else {
    // Nothing after the look that found the stop key.
    EXPECT_EQ(static_cast<size_t>(stopAt) + 1, between.size());
    EXPECT_EQ("", between.back());
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, TextViewerStopKeyTest, ::testing::Values(0, 1, 2, 6));

TEST_F(TextViewerTest, ReadLastItemAfterHelpSaysNothingWasRead) {
  Item(NumberedLines(2));
  fake.dir.Write("HELP_A.TXT", "help\r\nhelp title\r\nHow to\r\n");
  fake.line->TypeAnswers({""});
  ShowText(fake.call, 1, "ASC");
  fake.line->TypeAnswers({""});
  ShowHelp(fake.call);
  EXPECT_EQ(0u, fake.call.lastItemRecord);
  fake.line->ClearSent();
  fake.call.screenMode = "ANS";
  ReadLastItem(fake.call);
  EXPECT_EQ("\n\rNothing read yet", fake.line->sent());
  EXPECT_FALSE(fake.call.state.showMenu);
}

}  // namespace
}  // namespace nelk

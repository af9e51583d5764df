// The builder nelkkey run for real on scratch directories: screens, BASE.FIL, NELKKEY.LOG, exit status.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_process.h"
#include "harness/printable_bytes.h"
#include "harness/terminal_settings.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;

// A run of a few thousand files ends in well under a second; this bound only
// keeps a hanging builder from hanging the tests.
constexpr auto kEndBound = 60s;

// Expected screens are compared byte for byte. The banner opens loud runs and the help text; a -Q
// run and a usage error print none of it.
const std::string kBanner =
    "NELKKEY v3.0                                      the nelk authors\n"
    "Index builder for the NELK text database door\n";
// Ends the screen of each run that wrote its index. The tests for kept and failed runs check that
// it is absent.
const std::string kDone = "Done.\n";
// Expected once at the end of a run in which an item had no keywords. A run whose only trouble is
// an empty directory goes without it, as NothingToIndexGivesAnEmptyIndex shows.
const std::string kTextfileErrors =
    "Error(s) occured while reading textfiles. Please check NELKKEY.LOG\n\n";
// Expected when a row of DIR.FIL was rejected. When both summaries are due, the one for textfiles
// comes first.
const std::string kDirFileErrors =
    "Error(s) occured while reading file DIR.FIL. Please check NELKKEY.LOG\n\n";

std::string Blanks(size_t n) { return std::string(n, ' '); }

// Cuts text that is too long and pads text that is too short, so the result has exactly width
// bytes. The std::min keeps the unsigned subtraction from wrapping: 75 letters in a field of 70
// give 70 letters and 0 blanks.
std::string Field(const std::string& text, size_t width) {
  return text.substr(0, width) + Blanks(width - std::min(width, text.size()));
}

// One BASE.FIL record: key, keywords and title blank-padded to 13, 60, 70.
std::string Record(const std::string& key, const std::string& keywords, const std::string& title) {
  // The widths add up to 143 bytes with no separator or line end, so record n starts at byte n *
  // 143. The size checks and substr calls in the tests below depend on this.
  return Field(key, 13) + Field(keywords, 60) + Field(title, 70);
}

// The last line gets its end too, and no lines give an empty string. The default CR LF suits
// DIR.FIL and the log; screen text needs "\n" passed in.
std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The plain screen's lines of one directory's items being read and built.
std::string Reading(const std::string& path, const std::vector<std::string>& names) {
  // The path goes in just as the screen shows it, with its closing backslash. It is empty when the
  // index directory itself is indexed.
  std::string text;
  for (const std::string& name : names) text += "Reading: " + path + name + Blanks(25) + "\n";
  return text;
}
const std::string kBuilding = "Building BASE.FIL" + Blanks(25) + "\n";
const std::string kClosing = "Closing BASE.FIL\n";

// inDir counts the items listed for one directory, total those of the run so far, so successive
// calls need a running sum: 3 and 3, then 2 and 5. Listed items count even when no record comes of
// them.
std::string Counts(int inDir, int total) {
  return "Items in this dir:  " + std::to_string(inDir) + " \nTotal items found:  " +
         std::to_string(total) + " \n";
}

// A directory as the host names it to the sysop: absolute, no links, a "/" at its end.
std::string HostDirectory(const std::string& path) {
  // canonical throws for a path that does not exist, so the directory must have been made first.
  // Resolving links matters where the scratch path itself runs through one.
  return std::filesystem::canonical(path).string() + "/";
}

// What one run leaves behind, apart from its files. The screen and the diagnostics are kept
// separate because a usage error must leave the screen empty and speak only in the diagnostics.
struct Finished {
  std::optional<ExitStatus> status;
  std::string screen;
  std::string diagnostics;
  // Terminal settings at the start and after the exit. They are optional, so a test must check
  // that both are there before it dereferences them.
  std::optional<termios> before;
  std::optional<termios> after;
};

// A scratch directory as drive C, with the index directory C:\INDEX in it.
class BuilderTest : public ::testing::Test {
 protected:
  // A derived fixture must call this before it writes its own files, as Run starts the builder in
  // INDEX by default.
  void SetUp() override { dir_.MakeDir("INDEX"); }

  std::string Index(const std::string& name) const { return dir_.PathOf("INDEX/" + name); }
  void WriteIndexFile(const std::string& name, const std::string& bytes) const {
    dir_.WriteFile("INDEX/" + name, bytes);
  }
  // No value means there is no such file, which differs from an empty one: a run without items
  // leaves BASE.FIL as "", while a run without errors or warnings leaves no NELKKEY.LOG at all.
  std::optional<std::string> IndexFile(const std::string& name) const {
    return dir_.ReadFile("INDEX/" + name);
  }
  // The names in the index directory, sorted.
  std::vector<std::string> IndexNames() const {
    // directory_iterator gives names in no set order, hence the sort. It goes by byte value, so
    // capitals come before small letters: "dir.fil" stands after "NELKKEY.LOG", but "DIR.FIL"
    // stands before it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Index(""))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Starts the program, waits for its end within kEndBound and gathers what it left. The scratch
  // files outlive the call, so a second Run in the same test meets the index and the log of the
  // first.
  Finished Run(std::vector<std::string> args, LineKind line = LineKind::kLocalPipes,
               std::string program = kBuilderBinary, std::string workDir = "") const {
    DoorOptions options;
    options.line = line;
    options.program = std::move(program);
    options.args = std::move(args);
    // An empty workDir stands for the index directory. A default argument cannot call the member
    // function Index, so the choice is made here.
    options.workDir = workDir.empty() ? Index("") : workDir;
    // Maps drive C to the scratch directory, which is why "C:\cook" in DIR.FIL means the cook
    // directory written by the fixture.
    options.env = {{"NELK_DRIVE_C", dir_.path()}};
    DoorProcess builder(options);
    Finished end;
    // The wait comes before the output is read, so the bytes below are those of the whole run.
    end.status = builder.WaitExit(kEndBound);
    end.screen = builder.LocalScreenBytes();
    end.diagnostics = builder.DiagnosticBytes();
    end.before = builder.InitialTerminalSettings(Side::kLocal);
    end.after = builder.TerminalSettings(Side::kLocal);
    return end;
  }

  // Each test gets a fixture object of its own, so files written by one test are not seen by
  // another.
  ScratchDir dir_;
};

// Five directories of DIR.FIL (two of them without items) among comment,
// empty and rejected rows, excluded and misfit names, empty and one-line items.
class BoardTest : public BuilderTest {
 protected:
  void SetUp() override {
    BuilderTest::SetUp();
    // The small letters in the name are deliberate data: the builder has to find the file under
    // them. Comment and empty rows take no directory number but do count as rows, so ITEMS is row
    // 3 and directory 1. Garden is then directory 4 (letter E), /missing 5 and empty 6 (G).
    WriteIndexFile("dir.fil", Lines({"; items of the board", "", "ITEMS", "C:ITEMS",
                                     "C:\\cook   Cooking and baking ; note", "   \\garden",
                                     "/missing", "\\empty;nothing here", "C:\\mixed"}));
    // Blanks around and between the keywords have to vanish and the letters become capitals,
    // giving "BREAD,BUTTER". The title loses only its outer blanks and keeps its case.
    dir_.WriteFile("cook/bread.txt", "  bread , Butter  \r\n  Fresh bread  \r\nThe text\r\n");
    // The title is 75 letters long, five more than its field holds, so the record must keep 70.
    dir_.WriteFile("cook/Cake.TXT", "cake\r\n" + std::string(75, 'T') + "\r\n");
    // Linux and DOS line ends in one file; a byte 26 ends it.
    dir_.WriteFile("cook/APPLE.txt", "apple pie\nApples\r\nmore\x1a\r\nafter");
    // One line without a line end still counts as a keyword line; the title is then blank. The
    // empty file after it has no keywords and must be reported.
    dir_.WriteFile("garden/roses.txt", "roses");
    dir_.WriteFile("garden/EMPTY.TXT", "");
    // In a TXT run this directory has no item: the only .TXT name in it belongs to a directory. In
    // an SDA run the same directory gives one item, with the title first and the keywords second.
    dir_.WriteFile("empty/notes.sda", "title\r\nkeys\r\n");
    dir_.MakeDir("empty/FOLDER.TXT");
    // In a TXT run this name and the next are listed and counted but neither read nor indexed.
    dir_.WriteFile("mixed/HELP_A.TXT", "help\r\nHelp\r\n");
    dir_.WriteFile("mixed/areas_b.txt", "areas\r\nAreas\r\n");
    // Twelve letters before the dot, and in the next file a second dot: neither name fits the
    // index, so both are logged and left out of the count. The hidden file is passed over without
    // a log row.
    dir_.WriteFile("mixed/verylongname.txt", "long\r\nLong\r\n");
    dir_.WriteFile("mixed/two.dots.txt", "dots\r\nDots\r\n");
    dir_.WriteFile("mixed/.hidden.txt", "hidden\r\nHidden\r\n");
    // A first line of blanks counts as no keywords, even though a title follows.
    dir_.WriteFile("mixed/TIPS.TXT", "  \r\nno keywords\r\n");
    // Bytes above 127 must reach the record unchanged, while the ASCII letters beside them become
    // capitals: the keyword starts with the same byte e4, followed by "PFEL".
    dir_.WriteFile("mixed/MORE.TXT", "\xe4pfel, Birnen\r\n\x84pfel und Birnen\r\n");
    // These 13 bytes are less than one record, so the old index counts as holding none. The log
    // already has a row, which shows that a run appends to it.
    WriteIndexFile("BASE.FIL", "the old index");
    WriteIndexFile("NELKKEY.LOG", "an earlier run\r\n");
  }
};

// The rejected rows 3 and 4 of DIR.FIL keep their numbers, as the door
// counts them: cook is directory 3 (letter D), mixed directory 7 (H). The
// board's /missing would keep the old index: -F writes the new one.
TEST_F(BoardTest, TxtRunIndexesEveryDirectoryAndLogsWhatTheSysopMustSee) {
  // Nine items are counted but only five records result: AREAS_B and HELP_A are left out by name,
  // and EMPTY and TIPS have no keywords. Status 3 comes from the logged error rows; the index is
  // written all the same.
  const Finished end = Run({"-F"});
  EXPECT_EQ(end.status, Exited(3)) << end.diagnostics;
  // Names are shown in capitals and in order, in columns 14 wide. The plain screen leaves the last
  // name of a row without padding.
  const std::string cook = "APPLE.TXT     BREAD.TXT     CAKE.TXT\n" + Counts(3, 3) +
                           Reading("C:\\cook\\", {"APPLE.TXT", "BREAD.TXT", "CAKE.TXT"}) +
                           kBuilding + kClosing;
  // The row for a file without keywords is padded to 78 characters: 18 of text, 9 of name and 51
  // blanks. A shorter name therefore needs more blanks, as TIPS.TXT with 52.
  const std::string garden = "EMPTY.TXT     ROSES.TXT\n" + Counts(2, 5) +
                             Reading("C:\\garden\\", {"EMPTY.TXT", "ROSES.TXT"}) + kBuilding +
                             "No NELK textfile: EMPTY.TXT" + Blanks(51) + "\n" + kClosing;
  // A directory row has a fixed tail of 10 blanks instead of a fixed width. The path keeps the
  // slash from DIR.FIL and gains the drive in front and a backslash at the end.
  const std::string empty = "Empty or illegal directory C:/missing\\" + Blanks(10) + "\n" +
                            "Empty or illegal directory C:\\empty\\" + Blanks(10) + "\n";
  // All four names are listed, but only two are read. The misfit names appear in the log alone,
  // not on the screen.
  const std::string mixed = "AREAS_B.TXT   HELP_A.TXT    MORE.TXT      TIPS.TXT\n" +
                            Counts(4, 9) + Reading("C:\\mixed\\", {"MORE.TXT", "TIPS.TXT"}) +
                            kBuilding + "No NELK textfile: TIPS.TXT" + Blanks(52) + "\n" + kClosing;
  EXPECT_EQ(end.screen,
            kBanner + cook + garden + empty + mixed + kTextfileErrors + kDirFileErrors + kDone)
      << Printable(end.screen);
  EXPECT_EQ(IndexFile("BASE.FIL"),
            Record("DAPPLE.TXT", "APPLEPIE", "Apples") +
                Record("DBREAD.TXT", "BREAD,BUTTER", "Fresh bread") +
                Record("DCAKE.TXT", "CAKE", std::string(70, 'T')) +
                Record("EROSES.TXT", "ROSES", "") +
                Record("HMORE.TXT", "\xe4PFEL,BIRNEN", "\x84pfel und Birnen"));
  // The order of the rows shows the order of work: DIR.FIL is checked in full before the first
  // directory, and a directory's names are checked before its items are read. That is why the
  // misfit names stand before TIPS.TXT.
  EXPECT_EQ(IndexFile("NELKKEY.LOG"),
            Lines({"an earlier run", "Illegal directory name in file DIR.FIL at row 3 : ITEMS\\",
                   "Illegal directory name in file DIR.FIL at row 4 : C:ITEMS\\",
                   "No NELK textfile: C:\\garden\\EMPTY.TXT",
                   "Empty or illegal directory: C:/missing\\",
                   "Not a regular file: C:\\empty\\FOLDER.TXT",
                   "Empty or illegal directory: C:\\empty\\",
                   "Name does not fit the index: C:\\mixed\\two.dots.txt",
                   "Name does not fit the index: C:\\mixed\\verylongname.txt",
                   "No NELK textfile: C:\\mixed\\TIPS.TXT"}));
  // Whatever the builder writes on its way to the new index must be gone at the end.
  EXPECT_EQ(IndexNames(), (std::vector<std::string>{"BASE.FIL", "NELKKEY.LOG", "dir.fil"}));
}

TEST_F(BoardTest, SdaRunTakesTitleThenKeywordsAndNoNameIsExcluded) {
  // The name that a TXT run leaves out becomes a normal record here.
  dir_.WriteFile("cook/HELP_A.SDA", "Help as an item\r\nhelp\r\n");
  dir_.WriteFile("cook/pie.sda", "  Apple pie  \r\n apple , pie \r\n");
  // In an SDA file the first line is the title, so one line alone means no keywords, whereas
  // roses.txt with its single line is a valid item.
  dir_.WriteFile("garden/title.sda", "Only a title\r\n");
  // The switch counts in either case and with blanks around it. Both runs must give the same
  // screen and index, so the second also shows that a rebuild replaces the records instead of
  // adding to them.
  for (const std::string arg : {"-sda", " -SDA "}) {
    const Finished end = Run({arg, "-F"});
    EXPECT_EQ(end.status, Exited(3)) << end.diagnostics;
    EXPECT_EQ(end.screen,
              kBanner + "HELP_A.SDA    PIE.SDA\n" + Counts(2, 2) +
                  Reading("C:\\cook\\", {"HELP_A.SDA", "PIE.SDA"}) + kBuilding + kClosing +
                  "TITLE.SDA\n" + Counts(1, 3) + Reading("C:\\garden\\", {"TITLE.SDA"}) +
                  kBuilding + "No NELK textfile: TITLE.SDA" + Blanks(51) + "\n" + kClosing +
                  "Empty or illegal directory C:/missing\\" + Blanks(10) + "\n" +
                  "NOTES.SDA\n" + Counts(1, 4) + Reading("C:\\empty\\", {"NOTES.SDA"}) +
                  kBuilding + kClosing + "Empty or illegal directory C:\\mixed\\" + Blanks(10) +
                  "\n" + kTextfileErrors + kDirFileErrors + kDone)
        << arg << ": " << Printable(end.screen);
    // Letters follow the directory's place in DIR.FIL, not the directories that gave records:
    // empty keeps G although garden gave none.
    EXPECT_EQ(IndexFile("BASE.FIL"), Record("DHELP_A.SDA", "HELP", "Help as an item") +
                                         Record("DPIE.SDA", "APPLE,PIE", "Apple pie") +
                                         Record("GNOTES.SDA", "KEYS", "title"))
        << arg;
  }
}

// A typo must never replace a good index: nothing is shown or touched.
TEST_F(BoardTest, AnyOtherArgumentIsAUsageErrorThatChangesNoFile) {
  // The pair with "/help" shows that a help switch does not excuse a wrong argument after it.
  // "-SDA now" is a single argument with a blank inside and is refused as a whole.
  const std::vector<std::vector<std::string>> kCommandLines = {
      {"-SDA", "now"}, {"-SDA now"}, {"-x"}, {"--hlep"}, {"-Q", "SDA"}, {""}, {"/help", "x"},
  };
  for (const std::vector<std::string>& args : kCommandLines) {
    // In each pair the second argument is the wrong one. A new pair has to keep to that, or the
    // expected message will name the wrong word.
    const std::string named = args.size() == 2 ? args[1] : args[0];
    const Finished end = Run(args);
    EXPECT_EQ(end.status, Exited(2)) << named;
    EXPECT_EQ(end.screen, "") << named;
    EXPECT_EQ(end.diagnostics, "nelkkey: unknown argument \"" + named +
                                   "\"\nusage: nelkkey [-SDA] [-Q] [-F] | -h\n")
        << named;
    EXPECT_EQ(IndexFile("BASE.FIL"), "the old index") << named;
    EXPECT_EQ(IndexFile("NELKKEY.LOG"), "an earlier run\r\n") << named;
    EXPECT_EQ(IndexNames(), (std::vector<std::string>{"BASE.FIL", "NELKKEY.LOG", "dir.fil"}));
  }
}

TEST_F(BoardTest, HelpShowsTheSwitchesAndChangesNoFile) {
  const std::string help =
      kBanner +
      "Utility program for Nelk Archive v5.0, also known as NELK (tm)\n"
      "NELKKEY v3.0 supports three switches:  -SDA  -Q  -F\n"
      "Use the -SDA switch when you want to use .SDA textfiles\n"
      "instead of .TXT files.\n"
      "Use the -Q switch to show only errors and the summary (for cron).\n"
      "Use the -F switch to write BASE.FIL anyway when a directory cannot be opened\n"
      "or the new index would be empty: without it the old BASE.FIL is kept.\n"
      "\n"
      "Run NELKKEY in the index directory: it indexes the directories listed in\n"
      "DIR.FIL there (without DIR.FIL the index directory itself) into BASE.FIL\n"
      "and logs what needs a look in NELKKEY.LOG.\n";
  // Help wins over valid switches beside it, and nothing is built. The help argument stands last
  // in each row, so args.back() names the failing case.
  const std::vector<std::vector<std::string>> kCommandLines = {
      {"/?"}, {"/help"}, {"?"}, {"-h"}, {"-H"}, {"-?"}, {"-help"}, {"--help"}, {"--Help"},
      {"-SDA", "--help"}, {"-q", "/?"}, {"-F", "-h"},
  };
  for (const std::vector<std::string>& args : kCommandLines) {
    const Finished end = Run(args);
    EXPECT_EQ(end.status, Exited(0)) << args.back();
    EXPECT_EQ(end.screen, help) << args.back();
    EXPECT_EQ(IndexFile("BASE.FIL"), "the old index") << args.back();
    EXPECT_EQ(IndexFile("NELKKEY.LOG"), "an earlier run\r\n") << args.back();
    EXPECT_EQ(IndexNames(), (std::vector<std::string>{"BASE.FIL", "NELKKEY.LOG", "dir.fil"}));
  }
}

TEST_F(BuilderTest, WithoutDirFileTheIndexDirectoryAloneIsIndexedWithoutLetters) {
  // Without DIR.FIL the keys carry no directory letter, and the screen shows names without a path
  // and only the total. HELP_B.TXT is counted among the 4 but not read.
  WriteIndexFile("b.txt", "bee\r\nThe bee\r\n");
  WriteIndexFile("A.TXT", "ay\r\n");
  WriteIndexFile("HELP_B.TXT", "help\r\n");
  WriteIndexFile("NOTHING.TXT", "\r\ntitle only\r\n");
  const Finished end = Run({});
  EXPECT_EQ(end.status, Exited(3));
  EXPECT_EQ(end.screen, kBanner + "A.TXT         B.TXT         HELP_B.TXT    NOTHING.TXT\n" +
                            "Total items found:  4 \n" + Reading("", {"A.TXT", "B.TXT", "NOTHING.TXT"}) +
                            kBuilding + "No NELK textfile: NOTHING.TXT" + Blanks(49) + "\n" +
                            kClosing + kTextfileErrors + kDone)
      << Printable(end.screen);
  EXPECT_EQ(IndexFile("BASE.FIL"), Record("A.TXT", "AY", "") + Record("B.TXT", "BEE", "The bee"));
  EXPECT_EQ(IndexFile("NELKKEY.LOG"), "No NELK textfile: NOTHING.TXT\r\n");
}

// An old index without a whole record loses nothing: the empty one replaces it.
TEST_F(BuilderTest, NothingToIndexGivesAnEmptyIndex) {
  // The file has 13 bytes, less than the 143 of one record. With a whole record in it the run
  // would keep the old index and end with status 1, as KeptIndexTest shows.
  WriteIndexFile("BASE.FIL", "the old index");
  const Finished end = Run({});
  EXPECT_EQ(end.status, Exited(3));
  const std::string here =
      HostDirectory(Index("")) + " (the current directory, which holds no DIR.FIL)";
  EXPECT_EQ(end.screen, kBanner + "Empty or illegal directory " + here + Blanks(10) + "\n" + kDone);
  EXPECT_EQ(IndexFile("BASE.FIL"), "");
  EXPECT_EQ(IndexFile("NELKKEY.LOG"), "Empty or illegal directory: " + here + "\r\n");
}

TEST_F(BuilderTest, ADirFileOfCommentsOnlyIndexesNothing) {
  // A DIR.FIL without directories is not the same as none: the builder must not fall back to the
  // index directory, so A.TXT stays out. Nothing was wrong either, hence status 0 and no log.
  WriteIndexFile("DIR.FIL", "; none yet\r\n");
  WriteIndexFile("A.TXT", "ay\r\n");
  const Finished end = Run({});
  EXPECT_EQ(end.status, Exited(0));
  EXPECT_EQ(end.screen, kBanner + kDone);
  EXPECT_EQ(IndexFile("BASE.FIL"), "");
  EXPECT_FALSE(IndexFile("NELKKEY.LOG"));
}

TEST_F(BuilderTest, ADirectoryGivesItsFirst1100NamesInOrder) {
  WriteIndexFile("DIR.FIL", "\\many\r\n");
  // Writes 1101 files in falling order, so neither the order of creation nor chance can pass for
  // the builder's sorting. F1100 is the last by name and must be the one left out.
  for (int n = 1100; n >= 0; --n) {
    // The longest name is 14 characters plus the closing zero, so it fits in 16. A longer
    // directory name would be cut by snprintf.
    char name[16];
    std::snprintf(name, sizeof name, "many/f%04d.txt", n);
    dir_.WriteFile(name, "key\r\n");
  }
  const Finished end = Run({});
  EXPECT_EQ(end.status, Exited(0));
  EXPECT_NE(end.screen.find(Counts(1100, 1100)), std::string::npos);
  // Five names make a row, so 1100 names fill 220 rows exactly and this last row is full.
  EXPECT_NE(end.screen.find("F1095.TXT     F1096.TXT     F1097.TXT     F1098.TXT     F1099.TXT\n"),
            std::string::npos);
  EXPECT_EQ(end.screen.find("F1100.TXT"), std::string::npos);
  const std::string index = IndexFile("BASE.FIL").value_or("");
  // ASSERT rather than EXPECT: with a shorter index the substr at 1099 * 143 would throw.
  ASSERT_EQ(index.size(), 1100 * 143u);
  EXPECT_EQ(index.substr(0, 143), Record("BF0000.TXT", "KEY", ""));
  EXPECT_EQ(index.substr(1099 * 143, 143), Record("BF1099.TXT", "KEY", ""));
  EXPECT_EQ(IndexFile("NELKKEY.LOG"),
            "Warning: directory C:\\many\\ has 1101 item files; only the first 1100 are "
            "indexed, 1 left out\r\n");
}

// A cron job learns from the status alone whether NELKKEY.LOG needs a look:
// 0 only when no error row went there; a warning alone leaves it 0.
TEST_F(BuilderTest, TheExitStatusIsThreeWhenAnErrorRowWasLogged) {
  // One row per cause, each with the status it must give. The field args has a default so that
  // only a case with a switch needs to name it.
  struct Case {
    std::string what;
    std::string dirFile;
    std::vector<std::pair<std::string, std::string>> files;  // besides ok/A.TXT
    int status;
    std::vector<std::string> args = {};
  };
  // One letter more than the 60 that are stored, which is enough for a warning.
  const std::string longKeywords = std::string(61, 'K') + "\r\ntitle\r\n";
  const Case kCases[] = {
      {"a clean run", "\\ok\r\n", {}, 0},
      {"a warning alone", "\\ok\r\n", {{"ok/LONG.TXT", longKeywords}}, 0},
      {"a rejected row of DIR.FIL", "\\ok\r\nREL\r\n", {}, 3},
      {"a vanished directory, written with -F", "\\ok\r\n\\gone\r\n", {}, 3, {"-F"}},
      {"an empty directory", "\\ok\r\n\\bare\r\n", {{"bare/NOTE.SDA", "x\r\n"}}, 3},
      {"an item without keywords", "\\ok\r\n", {{"ok/NONE.TXT", "\r\ntitle\r\n"}}, 3},
      {"a name that does not fit", "\\ok\r\n", {{"ok/verylongname.txt", "key\r\n"}}, 3},
      {"a directory named like an item", "\\ok\r\n", {{"ok/SUB.TXT/B.TXT", "key\r\n"}}, 3},
  };
  dir_.WriteFile("ok/A.TXT", "key\r\ntitle\r\n");
  for (const Case& c : kCases) {
    // Files of the case before would otherwise still be in ok and change this one's result. The
    // log has to go as well, because the builder appends to it.
    std::filesystem::remove_all(dir_.PathOf("ok"));
    dir_.WriteFile("ok/A.TXT", "key\r\ntitle\r\n");
    std::filesystem::remove(Index("NELKKEY.LOG"));
    WriteIndexFile("DIR.FIL", c.dirFile);
    for (const auto& [name, bytes] : c.files) dir_.WriteFile(name, bytes);
    const Finished end = Run(c.args);
    EXPECT_EQ(end.status, Exited(c.status)) << c.what << ": " << end.diagnostics;
    EXPECT_TRUE(end.screen.ends_with(kDone)) << c.what << ": " << Printable(end.screen);
    // Only the first record is compared, since the case with the long keyword line adds a second
    // one after it.
    EXPECT_EQ(IndexFile("BASE.FIL").value_or("").substr(0, 143), Record("BA.TXT", "KEY", "title"))
        << c.what;
    // Compares the case by its text, so renaming "a clean run" in the table means changing it here
    // too.
    EXPECT_EQ(IndexFile("NELKKEY.LOG").has_value(), c.what != "a clean run") << c.what;
  }
}

// -Q for cron: no row for a directory or an item, only the error rows, the
// summary and "Done."; the index and the log are those of a run without it.
TEST_F(BoardTest, AQuietRunShowsOnlyErrorsAndTheSummaryAndBuildsTheSameIndex) {
  // The same error rows as in the loud run and in the same order, with no banner and no rows of
  // names, counts or reading between them.
  const std::string errorRows =
      "No NELK textfile: EMPTY.TXT" + Blanks(51) + "\n" + "Empty or illegal directory C:/missing\\" +
      Blanks(10) + "\n" + "Empty or illegal directory C:\\empty\\" + Blanks(10) + "\n" +
      "No NELK textfile: TIPS.TXT" + Blanks(52) + "\n";
  const Finished loud = Run({"-F"});
  const std::optional<std::string> index = IndexFile("BASE.FIL");
  const std::optional<std::string> log = IndexFile("NELKKEY.LOG");
  for (const char* quiet : {"-Q", "-q"}) {
    // Puts both files back to what the loud run started from. Without this the log would hold the
    // rows of two runs, and an index left over from the loud run could pass for a new one.
    WriteIndexFile("BASE.FIL", "the old index");
    WriteIndexFile("NELKKEY.LOG", "an earlier run\r\n");
    const Finished end = Run({quiet, "-F"});
    EXPECT_EQ(end.status, loud.status) << quiet;
    EXPECT_EQ(end.screen, errorRows + kTextfileErrors + kDirFileErrors + kDone)
        << quiet << ": " << Printable(end.screen);
    EXPECT_EQ(IndexFile("BASE.FIL"), index) << quiet;
    EXPECT_EQ(IndexFile("NELKKEY.LOG"), log) << quiet;
  }
  std::filesystem::remove_all(dir_.PathOf("garden"));
  std::filesystem::remove_all(dir_.PathOf("mixed"));
  WriteIndexFile("dir.fil", "C:\\cook\r\n");
  dir_.WriteFile("cook/PIE.SDA", "Apple pie\r\napple\r\n");
  std::filesystem::remove(Index("NELKKEY.LOG"));
  // With no error there is no summary either, so "Done." is all a quiet run prints.
  const Finished clean = Run({"-SDA", "-Q"});
  EXPECT_EQ(clean.status, Exited(0)) << clean.diagnostics;
  EXPECT_EQ(clean.screen, kDone) << Printable(clean.screen);
}

// The keyword line as stored is cut at 60: the words past it are never
// found, wherever the reader took the line from (the first block, the lines
// after it, a line cut at 64 KiB).
TEST_F(BuilderTest, AKeywordLineLongerThanTheStoredSixtyIsAWarning) {
  struct Case {
    std::string line;
    std::string warning;  // empty: none
  };
  // This line is 61 characters long with its blank, but only 60 are stored once the blank is taken
  // out, so it must pass without a warning. Adding one letter makes it 61 and brings the warning.
  const std::string sixty = std::string(30, 'a') + " " + std::string(30, 'b');
  const std::string warning = "Warning: keyword line of C:\\kw\\A.TXT holds ";
  const std::string rest = " characters without blanks; only the first 60 are stored and found";
  const Case kCases[] = {
      {sixty, ""},
      {"   " + sixty + "   ", ""},
      {sixty + "c", warning + "61" + rest},
      {std::string(5000, 'k'), warning + "5000" + rest},
      {std::string(70000, 'k'), warning + "65536" + rest},
  };
  WriteIndexFile("DIR.FIL", "\\kw\r\n");
  for (const Case& c : kCases) {
    std::filesystem::remove(Index("NELKKEY.LOG"));
    dir_.WriteFile("kw/A.TXT", c.line + "\r\ntitle\r\ntext\r\n");
    const Finished end = Run({});
    EXPECT_EQ(end.status, Exited(0)) << c.line.size() << ": " << end.diagnostics;
    EXPECT_EQ(IndexFile("NELKKEY.LOG").value_or(""), c.warning.empty() ? "" : c.warning + "\r\n")
        << c.line.size();
    // The overlong line must not spill into the other fields: the record stays 143 bytes whatever
    // the length.
    EXPECT_EQ(IndexFile("BASE.FIL").value_or("").size(), 143u) << c.line.size();
  }
}

TEST_F(BuilderTest, MoreRecordsThanTheDoorLoadsIsAWarning) {
  WriteIndexFile("DIR.FIL", "\\one\r\n\\two\r\n");
  // One directory gives at most 1100 items, so passing 1104 takes two: 1100 in the first and 5 in
  // the second. All 1105 are still written; the limit is only reported.
  for (int n = 0; n < 1105; ++n) {
    dir_.WriteFile((n < 1100 ? "one/" : "two/") + std::to_string(n) + ".TXT", "key\r\n");
  }
  const Finished end = Run({});
  EXPECT_EQ(end.status, Exited(0)) << end.diagnostics;
  EXPECT_EQ(IndexFile("BASE.FIL").value_or("").size(), 1105 * 143u);
  EXPECT_EQ(IndexFile("NELKKEY.LOG"),
            "Warning: BASE.FIL holds 1105 records; the door loads only the first 1104\r\n");
}

// A run that cannot see its library keeps the old index as it was: a cron
// job without the drive of its directories must not empty it.
class KeptIndexTest : public BuilderTest {
 protected:
  void SetUp() override {
    BuilderTest::SetUp();
    // Unlike the 13-byte text in other fixtures, this index holds whole records, so a run that
    // finds nothing has something to lose.
    WriteIndexFile("BASE.FIL", kOldIndex);
    dir_.WriteFile("ok/A.TXT", "key\r\ntitle\r\n");
    dir_.MakeDir("bare");
    dir_.WriteFile("plain", "a file where a directory should be\r\n");
    // The target is never made, so the link exists but cannot be opened.
    dir_.MakeLink(dir_.PathOf("nowhere"), "dangling");
  }
  // Two records, the number that the "kept" message must report. The member is initialized when
  // the fixture is constructed, so it is ready when SetUp writes it.
  const std::string kOldIndex =
      Record("BOLD.TXT", "OLD", "The old item") + Record("BTWO.TXT", "TWO", "");
};

using Args = std::vector<std::string>;

// Root opens any directory whatever its mode, so the unopenable ones are a
// missing one, a regular file and a link that leads nowhere.
TEST_F(KeptIndexTest, AnUnopenableDirectoryOrAnEmptyRunKeepsTheOldIndexUnlessForced) {
  // Each case runs three times: loud, with -Q and with -F. No value in dirFile means that DIR.FIL
  // is missing, which makes the builder index the current directory.
  struct Case {
    std::string what;
    std::optional<std::string> dirFile;
    std::vector<std::string> runLog;   // the run's own rows, with or without -F
    std::vector<std::string> reasons;  // why the index is kept, without -F
    std::string forcedIndex;           // BASE.FIL written with -F
  };
  // The reason gives the directory twice, once as the sysop writes it and once as a host path, so
  // the expected text needs the scratch path.
  const std::string root = dir_.path();
  const std::string newIndex = Record("BA.TXT", "KEY", "title");
  const std::string here =
      HostDirectory(Index("")) + " (the current directory, which holds no DIR.FIL)";
  const std::string emptied =
      "BASE.FIL kept: the new index would hold no record, the old one holds 2";
  const Case kCases[] = {
      {"a missing directory", "\\ok\r\n\\gone\r\n", {"Empty or illegal directory: C:\\gone\\"},
       {"BASE.FIL kept: directory C:\\gone\\ cannot be opened (" + root +
        "/gone: No such file or directory)"},
       newIndex},
      {"a regular file", "\\ok\r\n\\plain\r\n", {"Empty or illegal directory: C:\\plain\\"},
       {"BASE.FIL kept: directory C:\\plain\\ cannot be opened (" + root +
        "/plain: Not a directory)"},
       newIndex},
      {"a dangling link", "\\ok\r\n\\dangling\r\n",
       {"Empty or illegal directory: C:\\dangling\\"},
       {"BASE.FIL kept: directory C:\\dangling\\ cannot be opened (" + root +
        "/dangling: No such file or directory)"},
       newIndex},
      {"a run that finds nothing", "\\bare\r\n", {"Empty or illegal directory: C:\\bare\\"},
       {emptied}, ""},
      {"no DIR.FIL and no item", std::nullopt, {"Empty or illegal directory: " + here}, {emptied},
       ""},
      {"both", "\\gone\r\n", {"Empty or illegal directory: C:\\gone\\"},
       {"BASE.FIL kept: directory C:\\gone\\ cannot be opened (" + root +
            "/gone: No such file or directory)",
        emptied},
       ""},
  };
  const std::string hint = "Run nelkkey -F to write the new index anyway.\n";
  for (const Case& c : kCases) {
    std::filesystem::remove(Index("DIR.FIL"));
    if (c.dirFile) WriteIndexFile("DIR.FIL", *c.dirFile);
    std::filesystem::remove(Index("NELKKEY.LOG"));
    // Taken after DIR.FIL is set and the old log removed; the log is then added because each of
    // these runs writes one. The list serves both runs of the loop below.
    std::vector<std::string> names = IndexNames();
    names.push_back("NELKKEY.LOG");
    std::sort(names.begin(), names.end());
    for (const bool quiet : {false, true}) {
      std::filesystem::remove(Index("NELKKEY.LOG"));
      const Finished kept = Run(quiet ? std::vector<std::string>{"-Q"} : Args());
      // Keeping the index gives status 1, which takes precedence over the 3 that the logged error
      // row would give by itself.
      EXPECT_EQ(kept.status, Exited(1)) << c.what << ": " << kept.diagnostics;
      EXPECT_TRUE(kept.screen.ends_with(Lines(c.reasons, "\n") + hint))
          << c.what << ": " << Printable(kept.screen);
      EXPECT_EQ(kept.screen.find("Done."), std::string::npos) << c.what;
      EXPECT_EQ(IndexFile("BASE.FIL"), kOldIndex) << c.what;
      EXPECT_EQ(IndexNames(), names) << c.what;  // nothing left beside it
      std::vector<std::string> log = c.runLog;
      // The reasons follow the run's own rows. They end in CR LF in the log but in a plain "\n" on
      // the screen, and the hint to use -F is shown on the screen only.
      log.insert(log.end(), c.reasons.begin(), c.reasons.end());
      EXPECT_EQ(IndexFile("NELKKEY.LOG"), Lines(log)) << c.what;
    }
    std::filesystem::remove(Index("NELKKEY.LOG"));
    const Finished forced = Run({"-F"});
    // The old index is still in place here, so this run shows that -F replaces it. The bad
    // directory stays an error, hence 3 and not 0, but the log holds no reason for keeping.
    EXPECT_EQ(forced.status, Exited(3)) << c.what << ": " << forced.diagnostics;
    EXPECT_TRUE(forced.screen.ends_with(kDone)) << c.what << ": " << Printable(forced.screen);
    EXPECT_EQ(IndexFile("BASE.FIL"), c.forcedIndex) << c.what;
    EXPECT_EQ(IndexFile("NELKKEY.LOG"), Lines(c.runLog)) << c.what;
    // The forced run has overwritten the index; the next case needs the two old records again.
    WriteIndexFile("BASE.FIL", kOldIndex);
  }
}

// The board's own run: every row of the run as before, then why its index stays.
TEST_F(BoardTest, WithoutForceTheMissingDirectoryKeepsTheOldIndex) {
  // The old index here holds no whole record, yet it stays: a directory that cannot be opened is
  // reason enough, whatever the old index holds.
  const Finished end = Run({});
  EXPECT_EQ(end.status, Exited(1)) << end.diagnostics;
  const std::string reason = "BASE.FIL kept: directory C:/missing\\ cannot be opened (" +
                             dir_.path() + "/missing: No such file or directory)";
  EXPECT_TRUE(end.screen.ends_with(kTextfileErrors + kDirFileErrors + reason +
                                   "\nRun nelkkey -F to write the new index anyway.\n"))
      << Printable(end.screen);
  EXPECT_EQ(IndexFile("BASE.FIL"), "the old index");
  // Only the end of the log is checked, which shows that the reason comes after the last row about
  // an item.
  EXPECT_TRUE(IndexFile("NELKKEY.LOG").value_or("").ends_with(
      "No NELK textfile: C:\\mixed\\TIPS.TXT\r\n" + reason + "\r\n"));
  EXPECT_EQ(IndexNames(), (std::vector<std::string>{"BASE.FIL", "NELKKEY.LOG", "dir.fil"}));
}

// Run outside the index directory, nelkkey finds no DIR.FIL and indexes the
// directory it is in: the message names that directory, the index stays.
TEST_F(BoardTest, RunElsewhereTheMessageNamesTheDirectoryItIndexed) {
  // The new directory is empty and has no old index to lose, so the run ends with 3 instead of 1,
  // and its log is written there and not in INDEX.
  const std::string home = dir_.MakeDir("home");
  const Finished end = Run({}, LineKind::kLocalPipes, kBuilderBinary, home);
  const std::string named =
      HostDirectory(home) + " (the current directory, which holds no DIR.FIL)";
  EXPECT_EQ(end.status, Exited(3)) << end.diagnostics;
  EXPECT_EQ(end.screen,
            kBanner + "Empty or illegal directory " + named + Blanks(10) + "\n" + kDone);
  EXPECT_EQ(dir_.ReadFile("home/NELKKEY.LOG"), "Empty or illegal directory: " + named + "\r\n");
  EXPECT_EQ(IndexFile("BASE.FIL"), "the old index");
}

// An index that must survive a run that fails: the old BASE.FIL, nothing beside it.
class FailedRunTest : public BuilderTest {
 protected:
  void SetUp() override {
    BuilderTest::SetUp();
    WriteIndexFile("BASE.FIL", "the old index");
  }
  // Checks what the failures have in common: status 1, the error row last on the screen, a message
  // in the diagnostics and the old index untouched. row23 may include the rows before the error,
  // which pins down the step that failed.
  void ExpectErrorReport(const Finished& end, const std::string& row23) const {
    EXPECT_EQ(end.status, Exited(1)) << end.diagnostics;
    const std::string tail = row23 + "\n";
    // The size is compared first, because the unsigned subtraction would wrap on a screen shorter
    // than the tail.
    EXPECT_TRUE(end.screen.size() >= tail.size() &&
                end.screen.compare(end.screen.size() - tail.size(), tail.size(), tail) == 0)
        << Printable(end.screen);
    EXPECT_EQ(end.screen.find("Done."), std::string::npos);
    EXPECT_NE(end.diagnostics.find("nelkkey: "), std::string::npos);
    EXPECT_EQ(IndexFile("BASE.FIL"), "the old index");
  }
};

// The superuser's runs ignore permissions; a file size limit holds for all.
TEST_F(FailedRunTest, AFullDiskEndsTheRunWithTheErrorReportAndKeepsTheOldIndex) {
  // The 11 records take 11 * 143 = 1573 bytes, more than one block whether the shell counts 512 or
  // 1024 bytes. The single record of the first directory fits.
  WriteIndexFile("DIR.FIL", "\\small\r\n\\large\r\n");
  dir_.WriteFile("small/ONE.TXT", "one\r\n");
  for (int n = 0; n < 10; ++n) dir_.WriteFile("large/I" + std::to_string(n) + ".TXT", "key\r\n");
  // The shell sets the limit and then becomes the builder through exec, so the status is the
  // builder's own. The argument after the script is $0, which avoids quoting the path inside it.
  // Passing the limit raises SIGXFSZ, which ends a process by default, so status 1 shows that the
  // builder outlives it.
  const Finished end = Run({"-c", "ulimit -f 1 && exec \"$0\"", kBuilderBinary}, LineKind::kLocalPipes,
                           "/bin/sh");
  ExpectErrorReport(end, kClosing + "ERROR 61 ");
  EXPECT_EQ(IndexNames(), (std::vector<std::string>{"BASE.FIL", "DIR.FIL"}));
  EXPECT_NE(end.screen.find(Counts(10, 11)), std::string::npos);
}

TEST_F(FailedRunTest, ALogThatCannotBeWrittenEndsTheRun) {
  // The rejected row forces a log entry before any directory is read, so the error comes directly
  // after the banner.
  WriteIndexFile("DIR.FIL", "ITEMS\r\n");
  // A directory under the log's name cannot be opened for writing, not even by the superuser, so
  // the test needs no permissions.
  dir_.MakeDir("INDEX/NELKKEY.LOG");
  const Finished end = Run({});
  ExpectErrorReport(end, kBanner + "ERROR 75 ");
  EXPECT_EQ(IndexNames(), (std::vector<std::string>{"BASE.FIL", "DIR.FIL", "NELKKEY.LOG"}));
}

TEST_F(FailedRunTest, ARecordInADirectoryPast190EndsTheRunWithCode5) {
  std::string dirFile;
  // None of these directories exist; they only use up numbers. The letter of directory n is A plus
  // n, and 65 + 190 = 255 is the last value that fits in a byte.
  for (int n = 1; n <= 190; ++n) dirFile += "\\none" + std::to_string(n) + "\r\n";
  dirFile += "\\blank\r\n\\last\r\n";
  WriteIndexFile("DIR.FIL", dirFile);
  // The limit applies when a record needs its letter, not when a directory is listed, so number
  // 191 passes and 192 fails.
  dir_.WriteFile("blank/EMPTY.TXT", "");    // directory 191 without a record: no error
  dir_.WriteFile("last/ITEM.TXT", "key\r\n");  // directory 192 with one
  const Finished end = Run({});
  ExpectErrorReport(end, "Building BASE.FIL" + Blanks(25) + "\nERROR 5 ");
  const std::string log = IndexFile("NELKKEY.LOG").value_or("");
  // One row for each of the 190 missing directories and one for EMPTY.TXT. The failure itself adds
  // no row to the log.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 191) << log;
  EXPECT_NE(log.find("No NELK textfile: C:\\blank\\EMPTY.TXT\r\n"), std::string::npos);
}

// The terminal layout: one run on a pseudo-terminal, CR LF as the terminal shows it.
TEST_F(BoardTest, OnATerminalTheLayoutIsDrawnAndTheTerminalLeftAsFound) {
  const Finished end = Run({"-F"}, LineKind::kLocalPty);
  EXPECT_EQ(end.status, Exited(3));
  std::string screen = end.screen;
  // The terminal turns each LF into CR LF, so a CR LF sent by the builder arrives as CR CR LF. One
  // CR is dropped to bring both to the same form before comparing.
  for (size_t at; (at = screen.find("\r\r\n")) != std::string::npos;) screen.erase(at, 1);
  // Resets the attributes, sets bold white on black, clears the screen and moves to the top before
  // the title is drawn.
  const std::string start =
      "\x1b[0;1;37;40m\x1b[2J\x1b[H\x1b[1;1HNELKKEY v3.0" + Blanks(38) + "the nelk authors\r\n";
  EXPECT_EQ(screen.substr(0, start.size()), start) << Printable(screen);
  // These parts are looked for anywhere, not in order. Names scroll within rows 4 to 20, reading
  // is reported on row 21 and the counts on rows 23 and 24. Here the last name of a row is padded
  // to its column as well, unlike on the plain screen.
  for (const std::string& part : std::vector<std::string>{
           "\x1b[4;20r\x1b[4;1H\x1b[2K",
           "\x1b[4;1HAPPLE.TXT     BREAD.TXT     CAKE.TXT      \x1b[r",
           "\x1b[23;1HItems in this dir:  3 \r\n\x1b[24;1HTotal items found:  3 \r\n",
           "\x1b[21;1HReading: C:\\cook\\APPLE.TXT" + Blanks(25) + "\r\n",
           "\x1b[21;1HClosing BASE.FIL\r\n",
           "\x1b[4;25r",
       }) {
    EXPECT_NE(screen.find(part), std::string::npos) << Printable(part);
  }
  // From row 4 the two errors take rows 4 and 6 and "Done." row 8, so the cursor belongs on row 9.
  // It has to be placed after the scroll region is reset, because that reset moves the cursor
  // home.
  const std::string finish =
      "\x1b[4;1H" + std::string("Error(s) occured while reading textfiles. Please check NELKKEY.LOG") +
      "\r\n\r\nError(s) occured while reading file DIR.FIL. Please check NELKKEY.LOG\r\n\r\n"
      "Done.\r\n\x1b[r\x1b[0m\x1b[9;1H";
  // Without this stop the subtraction in the next line would wrap on a short screen and substr
  // would throw.
  ASSERT_GE(screen.size(), finish.size());
  EXPECT_EQ(screen.substr(screen.size() - finish.size()), finish) << Printable(screen);
  // Both settings must be present before they are dereferenced, so this too is an ASSERT.
  ASSERT_TRUE(end.before && end.after);
  EXPECT_TRUE(SameTerminalSettings(*end.before, *end.after));
}

}  // namespace
}  // namespace nelk

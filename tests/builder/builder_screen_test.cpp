// Tests of the builder's screens: the name zones, the terminal's codes and the plain lines.
#include "builder/builder_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/name_zones.h"

namespace nelk {
namespace {

// Checks the bytes that the builder's screens send to their sink. The name zones are tested as
// plain strings first. Then the same calls, gathered in DrawRun, go to a terminal screen and a
// plain screen, and the kept bytes are compared whole. Screens hold bytes back, so tests call
// Flush or Finish before they compare complete output, and clear the kept bytes where only the
// output of Finish matters.
std::string Blanks(size_t n) { return std::string(n, ' '); }

TEST(NameZonesTest, PutsFiveNamesToARowInFourteenColumnZones) {
  const std::vector<std::string> five = {"A.TXT", "ABCDEFGH.TXT", "C.TXT", "D.TXT", "ABCDEFGH.TXT"};
  // Each name is filled up to 14 columns: A.TXT takes 5 and 9 blanks, ABCDEFGH.TXT takes 12 and 2.
  // The fifth name gets a line end in place of blanks.
  const std::string fullRow = "A.TXT" + Blanks(9) + "ABCDEFGH.TXT" + Blanks(2) + "C.TXT" +
                              Blanks(9) + "D.TXT" + Blanks(9) + "ABCDEFGH.TXT\r\n";
  EXPECT_EQ(NameWindowBytes(five), fullRow);
  std::vector<std::string> six = five;
  six.push_back("F.TXT");
  // A row that is not full keeps the blanks after its last name and gets no line end, whereas
  // NameRows below gives rows without either.
  EXPECT_EQ(NameWindowBytes(six), fullRow + "F.TXT" + Blanks(9));
  EXPECT_EQ(NameWindowBytes({}), "");
  EXPECT_EQ(NameRows(six), (std::vector<std::string>{
                               "A.TXT" + Blanks(9) + "ABCDEFGH.TXT" + Blanks(2) + "C.TXT" +
                                   Blanks(9) + "D.TXT" + Blanks(9) + "ABCDEFGH.TXT",
                               "F.TXT"}));
  EXPECT_EQ(NameRows(five).size(), 1u);
}

// A screen whose bytes are kept.
struct Kept {
  std::string bytes;
  ScreenSink Sink() {
    // The sink points back to this object, so it must stay where it is and outlive the screen. The
    // tests declare it before the screen for that reason.
    return [this](std::string_view b) { bytes.append(b); };
  }
};

// A whole run's screen operations, as the builder makes them.
void DrawRun(BuilderScreen& screen) {
  screen.Start();
  screen.WriteRow(1, "NELKKEY v3.0");
  screen.ShowNames({"A.TXT", "B.TXT"});
  screen.WriteRow(24, "Total items found:  2 ");
  screen.WriteRow(21, "Closing BASE.FIL");
  screen.StartSummary();
  screen.WriteLine("");
  screen.WriteLine("Done.");
  screen.Finish();
}

std::string ClearRows(int top, int bottom) {
  std::string bytes;
  // Goes to the first column of each row, bottom included, and erases the whole row; rows 4 to 20
  // make 17 such pairs.
  for (int row = top; row <= bottom; ++row) bytes += "\x1b[" + std::to_string(row) + ";1H\x1b[2K";
  return bytes;
}

TEST(TerminalScreenTest, PlacesColoursAndScrollsInAnsiCodesAndPutsTheTerminalBack) {
  Kept kept;
  {
    const std::unique_ptr<BuilderScreen> screen = MakeTerminalScreen(kept.Sink());
    // The inner block destroys the screen before the comparison, so bytes written by its
    // destructor after Finish would show up as a difference.
    DrawRun(*screen);
  }
  // Names scroll in rows 4 to 20 and the summary in rows 4 to 25, each region cleared first. The
  // two summary lines start at row 4 and leave the cursor at row 6, which is where Finish puts it.
  EXPECT_EQ(kept.bytes,
            "\x1b[0;1;37;40m\x1b[2J\x1b[H"
            "\x1b[1;1HNELKKEY v3.0\r\n"
            "\x1b[4;20r" + ClearRows(4, 20) + "\x1b[4;1HA.TXT" + Blanks(9) + "B.TXT" + Blanks(9) +
                "\x1b[r"
                "\x1b[24;1HTotal items found:  2 \r\n"
                "\x1b[21;1HClosing BASE.FIL\r\n"
                "\x1b[4;25r" + ClearRows(4, 25) + "\x1b[4;1H"
                "\r\n"
                "Done.\r\n"
                "\x1b[r\x1b[0m\x1b[6;1H");
}

TEST(TerminalScreenTest, EndsBelowTheLowestText) {
  struct Case {
    const char* name;
    void (*draw)(BuilderScreen&);
    std::string end;  // after the colours are put back
  };
  // The end is the row below the lowest one used, not the last one written: rows 24 and then 23
  // give 25. Names count as reaching row 20, the bottom of their region, so they give 21. The 81
  // characters wrap from row 24 into row 25, and a line end there has to scroll the screen.
  const Case kCases[] = {
      {"help", [](BuilderScreen& s) { s.WriteRow(8, "instead of .TXT files."); }, "\x1b[9;1H"},
      {"error report",
       [](BuilderScreen& s) {
         s.WriteRow(24, "Total items found:  1 ");
         s.WriteRow(23, "ERROR 61 ");
       },
       "\x1b[25;1H"},
      {"a status text wrapped past row 25",
       [](BuilderScreen& s) { s.WriteRow(24, std::string(81, 'x')); }, "\x1b[25;1H\r\n"},
      {"names, then stopped", [](BuilderScreen& s) { s.ShowNames({"A.TXT"}); }, "\x1b[21;1H"},
  };
  for (const Case& c : kCases) {
    Kept kept;
    const std::unique_ptr<BuilderScreen> screen = MakeTerminalScreen(kept.Sink());
    screen->Start();
    c.draw(*screen);
    // Sends out what is held before the clearing, so that only the bytes of Finish are left to
    // compare.
    screen->Flush();
    kept.bytes.clear();
    screen->Finish();
    EXPECT_EQ(kept.bytes, "\x1b[0m" + c.end) << c.name;
    // A second Finish must add nothing.
    screen->Finish();
    EXPECT_EQ(kept.bytes, "\x1b[0m" + c.end) << c.name << ": finished twice";
  }
}

TEST(TerminalScreenTest, SummaryLinesMayWrap) {
  Kept kept;
  const std::unique_ptr<BuilderScreen> screen = MakeTerminalScreen(kept.Sink());
  screen->Start();
  screen->WriteRow(1, "NELKKEY v3.0");
  screen->StartSummary();
  // At 80 columns this one line fills two rows, so the end is row 6; counting lines instead of
  // rows would give 5. The summary's scroll region is still set, so Finish resets it first.
  screen->WriteLine(std::string(160, 'x'));
  screen->Flush();
  kept.bytes.clear();
  screen->Finish();
  EXPECT_EQ(kept.bytes, "\x1b[r\x1b[0m\x1b[6;1H");
}

TEST(PlainScreenTest, WritesEveryTextAsALine) {
  Kept kept;
  const std::unique_ptr<BuilderScreen> screen = MakePlainScreen(kept.Sink());
  DrawRun(*screen);
  // Row numbers, the start of the summary and Finish leave no trace here, and the blanks after the
  // last name are dropped.
  EXPECT_EQ(kept.bytes,
            "NELKKEY v3.0\n"
            "A.TXT" + Blanks(9) + "B.TXT\n"
            "Total items found:  2 \n"
            "Closing BASE.FIL\n"
            "\n"
            "Done.\n");
}

// A screen's bytes as the sink gets them, one string for each write.
struct Writes {
  std::vector<std::string> chunks;
  ScreenSink Sink() {
    // Copies each write into its own string, which keeps the borders between writes visible.
    return [this](std::string_view b) { chunks.emplace_back(b); };
  }
  std::string All() const {
    std::string all;
    for (const std::string& chunk : chunks) all += chunk;
    return all;
  }
};

TEST(ScreenBufferingTest, RowsGoOutInBlocksOfWholeRowsAndFlushWritesWhatIsHeld) {
  struct Case {
    const char* name;
    std::unique_ptr<BuilderScreen> (*make)(ScreenSink);
    std::string rowStart;  // what the screen puts before a row 21 text
    std::string rowEnd;
  };
  const Case kCases[] = {
      {"terminal", MakeTerminalScreen, "\x1b[21;1H", "\r\n"},
      {"plain", MakePlainScreen, "", "\n"},
  };
  constexpr int kRows = 2000;
  for (const Case& c : kCases) {
    Writes writes;
    const std::unique_ptr<BuilderScreen> screen = c.make(writes.Sink());
    std::string expected;
    for (int n = 0; n < kRows; ++n) {
      const std::string text = "Reading: C:\\ITEMS\\F" + std::to_string(n) + ".TXT" + Blanks(25);
      screen->WriteRow(21, text);
      expected += c.rowStart + text + c.rowEnd;
    }
    // Checked before the Flush: 2000 rows must have gone out in fewer than 100 writes.
    EXPECT_LT(writes.chunks.size(), static_cast<size_t>(kRows / 20)) << c.name;
    for (const std::string& chunk : writes.chunks) {
      // Only whole rows may go out, so a write never stops inside a text or a cursor code.
      EXPECT_TRUE(chunk.ends_with(c.rowEnd)) << c.name << ": a write ends inside a row";
    }
    screen->Flush();
    EXPECT_EQ(writes.All(), expected) << c.name;
    // One more row after a Flush shows that the held bytes were emptied and are not sent twice.
    screen->WriteRow(21, "Closing BASE.FIL");
    screen->Flush();
    EXPECT_EQ(writes.All(), expected + c.rowStart + "Closing BASE.FIL" + c.rowEnd) << c.name;
  }
}

}  // namespace
}  // namespace nelk

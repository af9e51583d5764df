// Tests of reading drop files: both layouts, their line ends and shapes, malformed files, finding the file.
#include "launcher/drop_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "launcher/drop_file_path.h"
#include "launcher/drop_file_samples.h"
#include "launcher/launcher_error.h"
#include "platform/drive_scratch_test.h"

namespace nelk {

// Lets GoogleTest show a drop file in failure messages.
void PrintTo(const DropFile& d, std::ostream* out) {
  *out << "{format " << static_cast<int>(d.format) << ", comm " << static_cast<int>(d.comm)
       << ", handle " << d.handle << ", real \"" << d.realName << "\", alias \"" << d.alias
       << "\", minutes " << d.minutesLeft << ", ansi " << d.ansi << ", length "
       << (d.screenLength ? std::to_string(*d.screenLength) : "none") << ", node "
       << (d.node ? std::to_string(*d.node) : "none") << "}";
}

namespace {

using drop_samples::DropBytes;
using drop_samples::kDoor32;
using drop_samples::kDoorSys;

// Takes off a single byte, so it fits text whose lines end in LF; after CR LF a lone CR would
// stay. The text must not be empty, since pop_back needs a byte to remove.
std::string WithoutLastLineEnd(std::string bytes) {
  bytes.pop_back();
  return bytes;
}

// The message of the LauncherError that reading throws, or "" when none is thrown.
template <class Read>
std::string ErrorOf(const Read& read) {
  // Catches LauncherError alone: an exception of another type leaves the helper, and GoogleTest
  // reports it as a failure of the test.
  try {
    read();
  } catch (const LauncherError& error) {
    return error.what();
  }
  // The expected messages are all non-empty, so a read that should have been refused but went
  // through shows up as a mismatch against "".
  return "";
}

// Each case takes a whole sample, changes lines by their number, and expects the sample's own
// result with just the affected fields changed.
TEST(ParseDropFile, ReadsTheLinesOfBothLayouts) {
  struct Case {
    const char* name;
    DropFormat format;
    std::string bytes;
    DropFile expected;
  };
  const DropFile telnet{DropFormat::kDoor32, CommType::kTelnet, 5, "John Smith", "Johnny", 45,
                        true, std::nullopt, 1};
  const DropFile serial{DropFormat::kDoorSys, CommType::kSerial, 0, "Mary Jones", "MJ", 50,
                        true, 25, 1};
  // Takes the drop file by value, so each change works on a copy and the two expected results
  // above stay as they are for the next case.
  const auto with = [](DropFile drop, auto change) {
    change(drop);
    return drop;
  };
  const Case kCases[] = {
      {"DOOR32.SYS, CR LF", DropFormat::kDoor32, DropBytes(kDoor32), telnet},
      {"DOOR32.SYS, LF, serial, ASCII", DropFormat::kDoor32,
       DropBytes(kDoor32, {{1, "1"}, {10, "0"}}, "\n"),
       with(telnet, [](DropFile& d) { d.comm = CommType::kSerial; d.ansi = false; })},
      {"DOOR32.SYS local, no alias, handle -1", DropFormat::kDoor32,
       DropBytes(kDoor32, {{1, "0"}, {2, "-1"}, {7, ""}}),
       with(telnet, [](DropFile& d) { d.comm = CommType::kLocal; d.handle = -1; d.alias = ""; })},
      {"DOOR32.SYS emulation 2 and up is ANSI", DropFormat::kDoor32,
       DropBytes(kDoor32, {{10, "4"}}), telnet},
      {"DOOR32.SYS blanks round the values, minutes with a fraction", DropFormat::kDoor32,
       DropBytes(kDoor32, {{1, " 2 "}, {6, "  John Smith "}, {7, " Johnny"}, {9, "45.9 "}}),
       telnet},
      {"DOOR32.SYS without the node line, blank lines and a byte 26 after", DropFormat::kDoor32,
       DropBytes(kDoor32, {}, "\r\n", 10) + "\r\n\r\n\x1a" "2\r\n",
       with(telnet, [](DropFile& d) { d.node.reset(); })},
      {"DOOR32.SYS node 12 with blanks round it", DropFormat::kDoor32,
       DropBytes(kDoor32, {{11, " 12 "}}), with(telnet, [](DropFile& d) { d.node = 12; })},
      {"DOOR32.SYS node 0", DropFormat::kDoor32, DropBytes(kDoor32, {{11, "0"}}),
       with(telnet, [](DropFile& d) { d.node = 0; })},
      // The node only tags the door's log: a node line the door cannot take is
      // no node, and the call goes on.
      {"DOOR32.SYS node that is no number", DropFormat::kDoor32,
       DropBytes(kDoor32, {{11, "one"}}), with(telnet, [](DropFile& d) { d.node.reset(); })},
      {"DOOR32.SYS node below 0", DropFormat::kDoor32, DropBytes(kDoor32, {{11, "-3"}}),
       with(telnet, [](DropFile& d) { d.node.reset(); })},
      {"DOOR32.SYS node above 32767", DropFormat::kDoor32, DropBytes(kDoor32, {{11, "40000"}}),
       with(telnet, [](DropFile& d) { d.node.reset(); })},
      {"DOOR32.SYS empty node line", DropFormat::kDoor32, DropBytes(kDoor32, {{11, ""}}),
       with(telnet, [](DropFile& d) { d.node.reset(); })},
      {"DOOR32.SYS with no line end after the last line", DropFormat::kDoor32,
       WithoutLastLineEnd(DropBytes(kDoor32, {}, "\n")), telnet},
      {"DOOR.SYS, CR LF", DropFormat::kDoorSys, DropBytes(kDoorSys), serial},
      {"DOOR.SYS, LF, local, NG", DropFormat::kDoorSys,
       DropBytes(kDoorSys, {{1, "COM0:"}, {20, "NG"}}, "\n"),
       with(serial, [](DropFile& d) { d.comm = CommType::kLocal; d.ansi = false; })},
      {"DOOR.SYS port in small letters without colon, 7E", DropFormat::kDoorSys,
       DropBytes(kDoorSys, {{1, "com2"}, {20, "7e"}}),
       with(serial, [](DropFile& d) { d.ansi = false; })},
      {"DOOR.SYS seconds when line 19 holds no number", DropFormat::kDoorSys,
       DropBytes(kDoorSys, {{18, "1830"}, {19, ""}}),
       with(serial, [](DropFile& d) { d.minutesLeft = 30; })},
      {"DOOR.SYS screen length 0 is none", DropFormat::kDoorSys, DropBytes(kDoorSys, {{21, "0"}}),
       with(serial, [](DropFile& d) { d.screenLength.reset(); })},
      {"DOOR.SYS of 31 lines: no alias", DropFormat::kDoorSys, DropBytes(kDoorSys, {}, "\r\n", 31),
       with(serial, [](DropFile& d) { d.alias = ""; })},
      {"DOOR.SYS node 7", DropFormat::kDoorSys, DropBytes(kDoorSys, {{4, "7"}}),
       with(serial, [](DropFile& d) { d.node = 7; })},
      {"DOOR.SYS node that is no number", DropFormat::kDoorSys, DropBytes(kDoorSys, {{4, "N"}}),
       with(serial, [](DropFile& d) { d.node.reset(); })},
      {"DOOR.SYS of 20 lines: no screen length", DropFormat::kDoorSys,
       DropBytes(kDoorSys, {}, "\r\n", 20),
       with(serial, [](DropFile& d) { d.alias = ""; d.screenLength.reset(); })},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Compares the whole drop file, so a changed line that disturbs some other field fails as
    // well. The PrintTo above makes both sides readable in the failure message.
    EXPECT_EQ(ParseDropFile(c.bytes, c.format), c.expected);
  }
}

// The messages are compared in full: they name the layout that was asked for, the line counted
// from 1, what belongs there and what was found.
TEST(ParseDropFile, RefusesAMalformedFileNamingTheLine) {
  struct Case {
    DropFormat format;
    std::string bytes;
    std::string message;
  };
  const Case kCases[] = {
      {DropFormat::kDoor32, DropBytes(kDoor32, {{1, "3"}}),
       "DOOR32.SYS line 1 must be the comm type 0, 1 or 2, not \"3\""},
      {DropFormat::kDoor32, DropBytes(kDoor32, {{1, "COM1:"}}),
       "DOOR32.SYS line 1 must be the comm type 0, 1 or 2, not \"COM1:\""},
      {DropFormat::kDoor32, DropBytes(kDoor32, {{2, "0x5"}}),
       "DOOR32.SYS line 2 must be the comm handle, a whole number, not \"0x5\""},
      {DropFormat::kDoor32, DropBytes(kDoor32, {{9, "inf"}}),
       "DOOR32.SYS line 9 must be the minutes left, a number, not \"inf\""},
      {DropFormat::kDoor32, DropBytes(kDoor32, {{10, "ANSI"}}),
       "DOOR32.SYS line 10 must be the emulation, 0 ASCII or 1 ANSI, not \"ANSI\""},
      {DropFormat::kDoor32, DropBytes(kDoor32, {{10, "-1"}}),
       "DOOR32.SYS line 10 must be the emulation, 0 ASCII or 1 ANSI, not \"-1\""},
      {DropFormat::kDoor32, DropBytes(kDoor32, {}, "\r\n", 8),
       "DOOR32.SYS line 9 is missing (the file has 8)"},
      {DropFormat::kDoor32, "", "DOOR32.SYS line 1 is missing (the file has 0)"},
      {DropFormat::kDoorSys, DropBytes(kDoorSys, {{1, "LPT1:"}}),
       "DOOR.SYS line 1 must be the port, COM0: to COM<n>:, not \"LPT1:\""},
      {DropFormat::kDoorSys, DropBytes(kDoorSys, {{18, "lots"}, {19, "many"}}),
       "DOOR.SYS line 19 must be the minutes left, a whole number (or line 18 the seconds "
       "left), not \"many\""},
      {DropFormat::kDoorSys, DropBytes(kDoorSys, {{20, "ANSI"}}),
       "DOOR.SYS line 20 must be the graphics mode GR, NG or 7E, not \"ANSI\""},
      {DropFormat::kDoorSys, DropBytes(kDoorSys, {}, "\r\n", 19),
       "DOOR.SYS line 20 is missing (the file has 19)"},
      // A value is quoted with its control bytes escaped: no escape sequence
      // reaches the BBS's log or terminal.
      {DropFormat::kDoor32, DropBytes(kDoor32, {{10, "\x1b]0;pwned\a\x7f"}}),
       "DOOR32.SYS line 10 must be the emulation, 0 ASCII or 1 ANSI, "
       "not \"\\x1B]0;pwned\\x07\\x7F\""},
      // The 8-bit controls too, and the bytes from 160 stay.
      {DropFormat::kDoor32, DropBytes(kDoor32, {{9, "\x9b" "6n\x9d" "0;t\x80\x9f\xa0\xff"}}),
       "DOOR32.SYS line 9 must be the minutes left, a number, "
       "not \"\\x9B6n\\x9D0;t\\x80\\x9F\xa0\xff\""},
      // A long line is quoted by its first 40 bytes, escaped.
      {DropFormat::kDoor32,
       DropBytes(kDoor32, {{2, std::string(39, 'x') + "\x1b" + std::string(100000, 'y')}}),
       "DOOR32.SYS line 2 must be the comm handle, a whole number, not \"" +
           std::string(39, 'x') + "\\x1B...\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    // The lambda puts the parse off until ErrorOf has its try block open; called directly as an
    // argument, it would throw outside of it.
    EXPECT_EQ(ErrorOf([&] { ParseDropFile(c.bytes, c.format); }), c.message);
  }
}

// The two ways to tell the layout are tested apart: the name may leave it open (nullopt), while
// the shape gives a layout or throws.
TEST(DropFormat, IsTakenFromTheNameElseFromTheShape) {
  struct NameCase {
    const char* path;
    std::optional<DropFormat> format;
  };
  // Only the last part of the path counts, after a "/" or a "\\", and it must match as a whole in
  // any case of letters. So a directory called door32.sys decides nothing, nor does a name with
  // something before or after it.
  const NameCase kNames[] = {
      {"DOOR32.SYS", DropFormat::kDoor32},
      {"/bbs/node1/door32.sys", DropFormat::kDoor32},
      {"C:\\BBS\\NODE1\\Door.Sys", DropFormat::kDoorSys},
      {"door.sys", DropFormat::kDoorSys},
      {"DOOR32.SYS.old", std::nullopt},
      {"/bbs/door32.sys/DROP", std::nullopt},
      {"XDOOR.SYS", std::nullopt},
      {"", std::nullopt},
  };
  for (const NameCase& c : kNames) {
    EXPECT_EQ(FormatOfName(c.path), c.format) << c.path;
  }

  struct ShapeCase {
    const char* name;
    std::string bytes;
    std::optional<DropFormat> format;  // nullopt: refused
  };
  // Blank lines at the end are not counted, so 11 lines and two blank ones are still a DOOR32.SYS.
  // With a number first, exactly 11 lines are needed: a file of 10, without the node line, parses
  // when its name gives the layout but is refused by shape. The DOOR.SYS of 11 lines shows that
  // the count alone does not decide, as its first line is a port.
  const ShapeCase kShapes[] = {
      {"DOOR32.SYS", DropBytes(kDoor32, {}, "\n"), DropFormat::kDoor32},
      {"DOOR32.SYS and blank lines", DropBytes(kDoor32) + " \r\n\r\n", DropFormat::kDoor32},
      {"DOOR.SYS", DropBytes(kDoorSys), DropFormat::kDoorSys},
      {"DOOR.SYS of 11 lines", DropBytes(kDoorSys, {}, "\r\n", 11), DropFormat::kDoorSys},
      {"12 lines, a number first", DropBytes(kDoor32) + "extra\r\n", std::nullopt},
      {"10 lines, a number first", DropBytes(kDoor32, {}, "\r\n", 10), std::nullopt},
      {"anything else", "hello\r\n", std::nullopt},
  };
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(c.name);
    if (c.format) {
      EXPECT_EQ(FormatOfShape(c.bytes), *c.format);
    } else {
      EXPECT_EQ(ErrorOf([&] { FormatOfShape(c.bytes); }),
                "neither a DOOR32.SYS (11 lines, the first a number) nor a DOOR.SYS "
                "(the first line COM<n>:)");
    }
  }
}

// Adds nothing to its base; TEST_F names the suite after the fixture class, so this gives these
// tests a suite name of their own.
class ReadDropFileTest : public DriveScratchTest {};

TEST_F(ReadDropFileTest, FindsTheFileWhateverTheCaseOfItsName) {
  // The case differs from the paths asked for below in the directory as well as in the file name,
  // so both parts have to be matched regardless of case.
  MakeFile("Node1/door32.sys", DropBytes(kDoor32, {}, "\n"));
  MakeFile("node2/DROP.001", DropBytes(kDoorSys));
  // A drive mapped elsewhere does not move a host path beginning with "/".
  MakeDir("dos");
  SetDrive('C', "dos");
  // Must come before the reads below: "../NODE1/Door32.Sys" and "drop.001" are relative and are
  // looked up from node2.
  ChangeTo("node2");
  for (const std::string& path : {Path("NODE1/DOOR32.SYS"), std::string("../NODE1/Door32.Sys")}) {
    SCOPED_TRACE(path);
    // The name tells which file was read: John Smith stands only in the DOOR32.SYS sample, Mary
    // Jones in the DOOR.SYS one.
    EXPECT_EQ(ReadDropFile(path).realName, "John Smith");
  }
  // No name of a layout: the shape says which.
  EXPECT_EQ(ReadDropFile("drop.001").format, DropFormat::kDoorSys);
  // A link the BBS made to its drop file is followed; a drop file fills up
  // to 64 KiB (here with blank lines).
  const std::string drop = DropBytes(kDoor32);
  // Pads the file to exactly kDropFileLimit bytes, the largest size still accepted; the BIG case
  // in the failure test goes past it. The padding is blank lines, which do not disturb the parse.
  MakeFile("node3/real.sys", drop + std::string(kDropFileLimit - drop.size(), '\n'));
  MakeLink(Path("node3/real.sys"), "node3/DOOR32.SYS");
  EXPECT_EQ(ReadDropFile(Path("node3/DOOR32.SYS")).alias, "Johnny");
}

// Names written in UTF-8 reach the door in CP437; a CP437 file keeps its bytes.
TEST_F(ReadDropFileTest, TakesTheNamesOfAUtf8FileInCp437) {
  // In UTF-8, C3 B6 and C3 BC are the o and u with umlaut, which CP437 holds as the single bytes
  // 94 and 81.
  MakeFile("UTF8/DOOR32.SYS",
           DropBytes(kDoor32, {{6, "J\xC3\xB6rg M\xC3\xBCller"}, {7, "J\xC3\xB6rg"}}, "\n"));
  const DropFile utf8 = ReadDropFile(Path("UTF8/DOOR32.SYS"));
  EXPECT_EQ(utf8.realName, "J\x94rg M\x81ller");
  EXPECT_EQ(utf8.alias, "J\x94rg");
  // The choice is made for the file as a whole. The alias alone would be valid UTF-8, but the lone
  // 94 in the real name is not, so nothing is converted and the alias keeps its two bytes.
  MakeFile("CP437/DOOR32.SYS", DropBytes(kDoor32, {{6, "J\x94rg"}, {7, "\xC3\xB6"}}));
  const DropFile cp437 = ReadDropFile(Path("CP437/DOOR32.SYS"));
  EXPECT_EQ(cp437.realName, "J\x94rg");
  EXPECT_EQ(cp437.alias, "\xC3\xB6");
}

// Failures come in two forms: a file that was read but makes no sense gives the path and then the
// parser's message, while one that cannot be read gives "cannot read the drop file", the path and
// the reason.
TEST_F(ReadDropFileTest, NamesThePathInEveryFailure) {
  MakeFile("DOOR.SYS", DropBytes(kDoor32));  // a DOOR32.SYS under the other name
  MakeFile("EMPTY.001", "");
  // Asked for below as door32.sys: the search finds the directory in spite of the case, and the
  // message repeats the path as it was asked for, not as it is on disk.
  MakeDir("DOOR32.SYS");
  // Opening a FIFO to read normally blocks until a writer comes, and none does here, so a plain
  // open would hang the test.
  MakeFifo("FIFO/DOOR32.SYS");
  // The link is followed, and /dev/zero never comes to an end: a reader that looked only for the
  // end of the file would not return.
  MakeLink("/dev/zero", "ZERO/DOOR32.SYS");
  // Over the limit by the length of the sample, whose own lines are well formed, so that the size
  // is the sole reason to refuse it.
  MakeFile("BIG/DOOR32.SYS", DropBytes(kDoor32) + std::string(kDropFileLimit, '\n'));
  struct Case {
    std::string path;
    std::string message;
  };
  const Case kCases[] = {
      {Path("DOOR.SYS"),
       Path("DOOR.SYS") + ": DOOR.SYS line 1 must be the port, COM0: to COM<n>:, not \"2\""},
      {Path("EMPTY.001"), Path("EMPTY.001") + ": neither a DOOR32.SYS (11 lines, the first a "
                                              "number) nor a DOOR.SYS (the first line COM<n>:)"},
      {Path("MISSING.SYS"),
       "cannot read the drop file " + Path("MISSING.SYS") + ": No such file or directory"},
      {Path("door32.sys"), "cannot read the drop file " + Path("door32.sys") + ": Is a directory"},
      // Read at once, never waited on or read without end.
      {Path("FIFO/DOOR32.SYS"),
       "cannot read the drop file " + Path("FIFO/DOOR32.SYS") + ": not a regular file"},
      {Path("ZERO/DOOR32.SYS"),
       "cannot read the drop file " + Path("ZERO/DOOR32.SYS") + ": not a regular file"},
      {Path("BIG/DOOR32.SYS"), "cannot read the drop file " + Path("BIG/DOOR32.SYS") +
                                   ": drop file too large (more than 64 KiB)"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ErrorOf([&] { ReadDropFile(c.path); }), c.message);
  }
}

}  // namespace
}  // namespace nelk

// The area list in blocks of plain lines: what line-by-line sending gave, stop keys and all.
#include "door/area_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "door/field_reader.h"
#include "door/input_line.h"
#include "door/strip_ansi.h"
#include "fakes/fake_call.h"
#include "fakes/look_log.h"
#include "platform/host_error.h"
#include "platform/host_file.h"
#include "shared/bytes.h"
#include "shared/line_reader.h"

namespace nelk {
namespace {

using namespace std::string_literals;
using testing::FakeCall;
using testing::LookLog;

TEST(PlainLinesLength, WholeCrLfLinesUpToTheFirstByteOrLineEndThatIsNotPlain) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t length;
  };
  const Case kCases[] = {
      {"nothing", "", 0},
      {"a line without its end", "ab", 0},
      {"one line", "ab\r\n", 4},
      {"an empty line", "\r\n", 2},
      {"a line and the start of the next", "ab\r\ncd", 4},
      {"the next ends in a CR whose LF is not read yet", "ab\r\ncd\r", 4},
      {"two lines", "ab\r\ncd\r\n", 8},
      {"an LF first", "\nab\r\n", 0},
      {"an LF inside the first line", "a\nb\r\n", 0},
      {"an LF inside a later line", "ab\r\nc\nd\r\ne\r\n", 4},
      {"an LF right after a line end", "ab\r\n\ncd\r\n", 4},
      {"an LF before a line end", "ab\r\ncd\n\r\n", 4},
      {"a CR inside a line", "ab\r\nc\rd\r\n", 4},
      {"CR CR LF", "ab\r\ncd\r\r\n", 4},
      {"a NUL", "ab\r\nc\0d\r\n"s, 4},
      {"a NUL between CR and LF", "ab\r\ncd\r\0\n"s, 4},
      {"a byte 26", "ab\r\nc\x1a\r\n", 4},
      {"a byte 255", "ab\r\nc\xff\r\n", 4},
      {"a byte 255 in the unfinished line", "ab\r\ncd\xff", 4},
      {"code-page bytes and colours are plain", "\x1b[1;33m\xc9\xcd\xbb\x1b[0m\f\t\r\n", 18},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(PlainLinesLength(c.bytes), c.length) << c.name;
  }
}

// What reached the caller, cut where the list looked for a stop key, and what
// the local screen showed.
struct ListResult {
  std::vector<std::string> betweenLooks;
  int texts = 0;  // Send calls on the line
  std::string screen;
  std::vector<std::string> log;
};

// The area list as it was sent line by line, each line by itself: the model
// the list in blocks must match byte for byte and look for look.
void ShowAreaListLineByLine(Call& call) {
  SendText(call.io, "\f");
  HostFile file = HostFile::OpenForRead(call.drives, AreaFileName(call));
  SourceOf<HostFile> source(file);
  LineReader fileLines(source);
  FieldReader lines(fileLines, kScreenLineBytes, LogCutLines(call, AreaFileName(call)));
  std::string line;
  size_t sentSinceLook = 2048;
  while (lines.ReadLine(line)) {
    if (call.state.displayMode == "ASC") StripAnsi(line);
    line += kLineEnd;
    SendText(call.io, line);
    sentSinceLook += line.size();
    if (sentSinceLook >= 2048) {
      sentSinceLook = 0;
      if (CheckAbortKey(call)) break;
    }
  }
  SendText(call.io, "\n\r\n\r");
}

ListResult RunList(const std::string& areaFile, const char* displayMode, int stopAt,
                   void (*show)(Call&)) {
  FakeCall fake;
  fake.dir.Write("AREAS_A.TXT", areaFile);
  fake.call.state.setLetter = "A";
  fake.call.state.displayMode = displayMode;
  fake.Connect(1);
  auto looks = std::make_unique<LookLog>(std::move(fake.call.line), stopAt);
  LookLog& log = *looks;
  fake.call.line = std::move(looks);
  fake.call.io.line = &log;
  show(fake.call);
  return {log.betweenLooks(), log.texts(), fake.console->screen(), fake.LogTexts()};
}

constexpr size_t kBlock = 64 * 1024;

// Numbered CR LF lines of varied lengths, with colours, up to size bytes.
std::string Lines(size_t size, size_t first = 1) {
  std::string text;
  for (size_t n = first; text.size() < size; ++n) {
    text += "  \x1b[1;33mAREA " + std::to_string(n) + "\x1b[0m " + std::string(n * 7 % 90, 'x') +
            "\r\n";
  }
  return text;
}

// Plain lines filling exactly size bytes (size >= 2).
std::string LinesOf(size_t size) {
  std::string text = Lines(size > 200 ? size - 200 : 0);
  if (text.size() + 2 < size) text += std::string(size - text.size() - 2, 'f');
  return text + "\r\n";
}

// A line of the given length (2 or more), line end included.
std::string LineOfLength(size_t length) { return std::string(length - 2, 'w') + "\r\n"; }

struct ListCase {
  const char* name;
  std::string areaFile;
};

// The lines written by a UTF-8 editor: each area with an umlaut and a dash.
std::string Utf8Lines(size_t size, size_t first = 1) {
  std::string text = Lines(size, first);
  const std::string area = "AREA ";
  const std::string utf8 = "K\xC3\xA4se \xE2\x80\x93 ";
  for (size_t at = text.find(area); at != std::string::npos; at = text.find(area, at)) {
    text.replace(at, area.size(), utf8);
    at += utf8.size();
  }
  return text;
}

const std::string kBom = "\xEF\xBB\xBF";

// The lines with LF alone for every CR LF.
std::string LfOnly(std::string text) {
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

std::vector<ListCase> ListCases() {
  return {
      {"empty", ""},
      {"plain lines over several blocks", Lines(200 * 1024)},
      {"a last line without CR", Lines(70 * 1024) + "the last one"},
      {"a last line with a CR and no LF", Lines(5000) + "the last one\r"},
      {"a last line end and NULs", Lines(5000) + "\0\0"s},
      {"empty lines", "\r\n\r\n\r\n"},
      {"CR and LF either side of the block boundary",
       LinesOf(kBlock - 6) + "cu\x1b[m\r\n" + Lines(3000)},
      {"a line end ending the first block", LinesOf(kBlock) + Lines(3000)},
      {"a CR at the block boundary without LF",
       LinesOf(kBlock - 6) + "cu\x1b[m\ry\r\n" + Lines(3000)},
      {"a NUL in a line", Lines(9000) + "a\0b\r\n"s + Lines(9000)},
      {"a NUL between CR and LF", Lines(9000) + "ab\r\0\n"s + Lines(9000)},
      {"a byte 255 in a line", Lines(9000) + "a\xff" "b\r\n" + Lines(9000)},
      {"a byte 26 ends the file", Lines(9000) + "cut\x1a" "after\r\n" + Lines(9000)},
      {"a lone LF", Lines(9000) + "one\ntwo\r\n" + Lines(9000)},
      {"LF CR inside a line", Lines(9000) + "one\n\rtwo\r\n" + Lines(9000)},
      {"a lone CR", Lines(9000) + "one\rtwo\r\n" + Lines(9000)},
      {"CR CR LF", Lines(9000) + "one\r\r\n" + Lines(9000)},
      {"not plain early, plain for blocks after", "\nfirst\r\n" + Lines(300 * 1024)},
      {"not plain in a middle block", Lines(150 * 1024) + "x\ny\r\n" + Lines(150 * 1024, 9000)},
      {"a line longer than a block", Lines(9000) + std::string(100 * 1024, 'L') + "\r\n" +
                                         Lines(9000)},
      {"lines of a screen line's bound and one more",
       Lines(9000) + std::string(kScreenLineBytes, 'M') + "\r\n" +
           std::string(kScreenLineBytes + 1, 'N') + "\n" + Lines(9000)},
      {"a long line carried into the next block",
       LinesOf(kBlock - 100) + std::string(80 * 1024, 'C') + "\r\n" + Lines(9000)},
      {"a run of NULs past the bound, then text", Lines(9000) + "ab" +
                                                      std::string(200 * 1024, '\0') + "cd\r\n" +
                                                      Lines(9000)},
      // After the first line, looks after 2047 + 3, 2048, 2046 + 2, 1000 + 1047 + 2049...
      {"lines around the look threshold",
       LineOfLength(5) + LineOfLength(2047) + LineOfLength(3) + LineOfLength(2048) +
           LineOfLength(2046) + LineOfLength(2) + LineOfLength(1000) + LineOfLength(1047) +
           LineOfLength(2049) + LineOfLength(4000) + Lines(5000)},
      {"form feeds in lines", "\fone\r\ntwo\f\r\n" + Lines(5000)},
      // In ASCII mode a sequence ends in its own line: the "m" of the next does not end it.
      {"a sequence without m in its line",
       Lines(9000) + "cut \x1b[2J x\r\nm\x1b[m\r\n" + Lines(9000)},
      {"a sequence without m in its lf line", LfOnly(Lines(9000) + "a \x1b[K\r\nmore\r\n" +
                                                     Lines(9000))},
      // Linux line ends, alone and mixed with DOS ones.
      {"lf lines over several blocks", LfOnly(Lines(200 * 1024))},
      {"lf lines and a last line without LF", LfOnly(Lines(70 * 1024)) + "the last one"},
      {"lf cr after lf lines", LfOnly(Lines(9000)) + "one\n\rtwo\n" + LfOnly(Lines(9000))},
      {"an lf at the block boundary", LfOnly(LinesOf(kBlock - 6)) + "abcd\n\rx\n" +
                                          LfOnly(Lines(3000))},
      {"cr lf lines then lf lines", Lines(9000) + LfOnly(Lines(9000)) + Lines(9000)},
      // UTF-8 files, decided in the blocks of plain lines or by the line reader.
      {"utf-8 lines over several blocks", Utf8Lines(200 * 1024)},
      {"utf-8 lf lines with a byte-order mark", kBom + LfOnly(Utf8Lines(100 * 1024))},
      {"a byte-order mark alone", kBom},
      {"a last utf-8 line without CR", Utf8Lines(9000) + "K\xC3\xA4se"},
      {"utf-8 decided in a later block", Lines(150 * 1024) + Utf8Lines(150 * 1024) + "\x84\r\n"},
      {"utf-8 decided where the reader reads", "\nK\xC3\xA4se\r\n" + Lines(70 * 1024) +
                                                   "\x84\r\n" + Lines(9000)},
      {"a character across the block boundary", LinesOf(kBlock - 1) + "\xC3\xA4\r\n" +
                                                    Utf8Lines(9000)},
      {"cp437 box drawing, then bytes that could be utf-8",
       "\xC9\xCD\xBB\r\n" + Utf8Lines(100 * 1024)},
  };
}

// Where two lists of texts first differ ("" when they do not), without
// printing megabytes.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] == b[i]) continue;
    size_t at = 0;
    while (at < a[i].size() && at < b[i].size() && a[i][at] == b[i][at]) ++at;
    return "text " + std::to_string(i) + " from byte " + std::to_string(at) + " of " +
           std::to_string(a[i].size()) + "/" + std::to_string(b[i].size());
  }
  if (a.size() != b.size()) {
    return std::to_string(a.size()) + " texts against " + std::to_string(b.size());
  }
  return "";
}

TEST(ShowAreaList, GivesWhatLineByLineSendingGaveWhereverTheStopKeyComes) {
  for (const ListCase& c : ListCases()) {
    for (const char* mode : {"ANS", "ASC"}) {
      for (const int stopAt : {0, 1, 2, 5, 40}) {
        const ListResult blocks = RunList(c.areaFile, mode, stopAt, ShowAreaList);
        const ListResult lines = RunList(c.areaFile, mode, stopAt, ShowAreaListLineByLine);
        const std::string where = std::string(c.name) + ", " + mode + ", stop at look " +
                                  std::to_string(stopAt);
        EXPECT_EQ(FirstDifference(blocks.betweenLooks, lines.betweenLooks), "") << where;
        EXPECT_TRUE(blocks.screen == lines.screen) << where;
        EXPECT_EQ(blocks.log, lines.log) << where;
      }
    }
  }
}

TEST(ShowAreaList, SendsTheLinesWithLfCrAndLooksForTheStopKeyEvery2KiB) {
  // Guards the model above: the list as the caller sees it.
  const std::string file = "\x1b[1mAreas\r\n" + LineOfLength(2050) + LineOfLength(10) + "end";
  const ListResult shown = RunList(file, "ANS", 0, ShowAreaList);
  const std::string wide = std::string(2048, 'w') + "\n\r";
  const std::vector<std::string> expected = {"\f\x1b[1mAreas\n\r", wide,
                                             std::string(8, 'w') + "\n\rend\n\r\n\r\n\r"};
  EXPECT_EQ(shown.betweenLooks, expected);
  const ListResult ascii = RunList(file, "ASC", 1, ShowAreaList);
  EXPECT_EQ(ascii.betweenLooks, (std::vector<std::string>{"\fAreas\n\r", "\n\r\n\r"}));
}

TEST(ShowAreaList, SendsAUtf8FileInCp437) {
  const std::string file = kBom + "K\xC3\xA4se \xE2\x80\x93 gut\nmehr\n";
  const ListResult shown = RunList(file, "ANS", 0, ShowAreaList);
  EXPECT_EQ(shown.betweenLooks,
            (std::vector<std::string>{"\fK\x84se - gut\n\r", "mehr\n\r\n\r\n\r"}));
}

TEST(ShowAreaList, PlainLinesGoOutAsOneTextPerLookForTheStopKey) {
  const ListCase kCases[] = {
      {"plain lines", Lines(300 * 1024)},
      {"a line end split by the block boundary",
       LinesOf(kBlock - 6) + "cu\x1b[m\r\n" + Lines(300 * 1024)},
      {"lf lines", LfOnly(Lines(300 * 1024))},
  };
  for (const ListCase& c : kCases) {
    // In ASCII mode too: the colours are taken out of whole blocks.
    for (const char* mode : {"ANS", "ASC"}) {
      const ListResult shown = RunList(c.areaFile, mode, 0, ShowAreaList);
      const auto looks = static_cast<int>(shown.betweenLooks.size()) - 1;
      EXPECT_GT(looks, 100) << c.name << ", " << mode;
      // One text per look, one more where a block ends, the form feed and the end.
      const auto blocks = static_cast<int>((c.areaFile.size() + kBlock - 1) / kBlock);
      EXPECT_LE(shown.texts, looks + blocks + 3) << c.name << ", " << mode;
      // Line by line it is one text a line.
      EXPECT_GT(RunList(c.areaFile, mode, 0, ShowAreaListLineByLine).texts, 10 * looks)
          << c.name << ", " << mode;
    }
  }
}

// The list has no error handling of its own: what fails on the way goes to
// the general handling, and nothing more of the list is sent.
TEST(ShowAreaList, AFileThatCannotBeOpenedOrReadIsAnErrorOfTheGeneralHandling) {
  struct Case {
    const char* name;
    bool readFails;  // else the file is missing
    int number;
  };
  const Case kCases[] = {{"missing", false, 53}, {"a read that fails", true, 57}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeCall fake;
    fake.call.state.setLetter = "B";
    fake.Connect(1);
    // The first page of the process's memory is never mapped: its reading fails.
    if (c.readFails) {
      std::filesystem::create_symlink("/proc/self/mem", fake.dir.PathOf("AREAS_B.TXT"));
    }
    try {
      ShowAreaList(fake.call);
      ADD_FAILURE() << "no error";
    } catch (const HostError& error) {
      EXPECT_EQ(c.number, error.number());
    }
    EXPECT_EQ(fake.line->sent(), "\f");
    EXPECT_TRUE(fake.LogTexts().empty());
  }
}

}  // namespace
}  // namespace nelk

// The full-text test of an item file: one line must hold every word.
#include "door/item_scan.h"

#include <gtest/gtest.h>

#include <random>

#include "door/search_words.h"
#include "platform/host_file.h"
#include "shared/bytes.h"
#include "shared/line_reader.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::string_literals;

// What the scan must answer: a line as the text-file reader gives it holds every word.
bool LineReaderAnswer(const std::string& bytes, const std::vector<std::string>& words) {
  StringSource source(bytes);
  LineReader lines(source);
  std::string line;
  while (lines.ReadLine(line)) {
    UpperCase(line);
    if (HoldsAllWords(line, words)) return true;
  }
  return false;
}

class ItemScanTest : public ::testing::Test {
 protected:
  bool Scan(ItemScanner& scanner, const std::string& bytes) {
    dir_.WriteFile("ITEM.TXT", bytes);
    HostFile file = HostFile::OpenHostPath(dir_.path() + "/ITEM.TXT");
    SourceOf<HostFile> source(file);
    return scanner.Matches(source);
  }

  ScratchDir dir_;
};

TEST_F(ItemScanTest, FollowsTheLinesOfTheTextReader) {
  const std::string kLong(300 * 1024, 'x');  // longer than one read block
  const struct {
    std::string bytes;
    std::vector<std::string> words;
    bool match;
  } kCases[] = {
      {"kw\r\ntitle\r\nthe Shell here\r\n", {"SHELL"}, true},
      {"a shell\r\na list\r\n", {"SHELL", "LIST"}, false},
      {"a list and a shell\r\n", {"SHELL", "LIST"}, true},
      {"no such word\r\n", {"SHELL"}, false},
      {std::string("sh\0ell\r\n", 8), {"SHELL"}, true},  // NUL bytes are dropped
      {std::string("shell\r\0\nlist\r\n", 14), {"SHELL", "LIST"}, false},
      {"before\x1ashell\r\n", {"SHELL"}, false},  // byte 26 ends the file
      {"shell\n\rlist\r\n", {"SHELL", "LIST"}, false},  // LF CR ends a line
      {"list\r\nshell\n\rlist\r\n", {"SHELL", "LIST"}, false},
      {"kw\ntitle\nthe shell list\n", {"SHELL", "LIST"}, true},  // Linux line ends
      {"shell\nlist\n", {"SHELL", "LIST"}, false},
      {"shell\rlist\n", {"SHELL", "LIST"}, false},
      {"shell\r\n\rlist\r\n", {"SHELL", "LIST"}, false},  // the LF after CR is skipped
      {"shell\r\n\r\n\rlist\r\n", {"SHELL", "LIST"}, false},
      {"shell\r\n\n\rlist\r\n", {"SHELL", "LIST"}, false},  // an empty line between
      {"shell\r\n\n\rlist shell\r\n", {"SHELL", "LIST"}, true},
      {"\n\rshell list\r\n", {"SHELL", "LIST"}, true},
      {"list\n\r\n\rshell\r\n", {"SHELL", "LIST"}, false},  // two LF CR ends
      {"a\nshell\nlist\r\n", {"SHELL", "LIST"}, false},     // a lone LF ends a line
      {"last line without CR: Shell List", {"SHELL", "LIST"}, true},
      {"", {"SHELL"}, false},
      {"anything", {}, true},
      {"", {}, false},
      // Lines across the read blocks: a long line, and line ends of both
      // kinds and pairs of them where a block ends.
      {kLong + " shell list\r\n", {"SHELL", "LIST"}, true},
      {"shell " + kLong + "\r\nlist\r\n", {"SHELL", "LIST"}, false},
      {std::string(256 * 1024 - 8, 'y') + " shell\n\rlist\r\n", {"SHELL", "LIST"}, false},
      {std::string(256 * 1024 - 8, 'y') + " shell list\nx\n", {"SHELL", "LIST"}, true},
      {std::string(256 * 1024 - 8, 'y') + " shell\r\nlist\r\n", {"SHELL", "LIST"}, false},
  };
  // Small blocks and pieces send every case through the reading of long
  // lines in pieces, words across piece boundaries included.
  const ScanSizes kSizes[] = {{}, {64, 7}, {16, 1}, {8, 2}};
  for (const ScanSizes& sizes : kSizes) {
    SCOPED_TRACE("block " + std::to_string(sizes.block) + ", piece " + std::to_string(sizes.piece));
    for (const auto& c : kCases) {
      ItemScanner scanner(c.words, sizes);
      EXPECT_EQ(c.match, Scan(scanner, c.bytes)) << c.bytes.substr(0, 60);
      EXPECT_EQ(c.match, LineReaderAnswer(c.bytes, c.words)) << c.bytes.substr(0, 60);
    }
  }
}

// A UTF-8 item is searched in CP437, as the line reader gives it: "KÄSE",
// typed in CP437 and folded, finds "Käse" and "käse", also where a read or
// a piece ends inside the umlaut; a CP437 item keeps its bytes.
TEST_F(ItemScanTest, FindsCodePageWordsInUtf8Items) {
  const std::string kCheese = "K\x8ESE";  // KÄSE in CP437
  const std::string kAcrossRead = std::string(49, 'x') + "\n" + std::string(11, 'y') +
                                  " K\xC3\xA4se\n";  // the first read of 64 ends after 0xC3
  const struct {
    std::string bytes;
    std::vector<std::string> words;
    bool match;
  } kCases[] = {
      {"kw\ntitle\nFrischer K\xC3\xA4se\n", {kCheese}, true},
      {"kw\ntitle\nfrischer k\xC3\xA4se\n", {kCheese}, true},
      {"kw\ntitle\nK\xC3\x84SE!\n", {kCheese}, true},
      {"\xEF\xBB\xBFK\xC3\xA4se\n", {kCheese}, true},
      {"kw\r\ntitle\r\nK\x84se\r\n", {kCheese}, true},                   // CP437
      {"\x94l\nK\xC3\xA4se\n", {kCheese}, false},                          // CP437 by its first
      {"\xC3\xB6l\nK\xC3se\n", {kCheese}, false},                          // a broken umlaut
      {"K\xC3\xA4\0se\n"s, {kCheese}, true},                               // a NUL: line by line
      {"K\xC3\xA4sesp\xC3\xA4tzle\n", {kCheese, "SP\x8ETZLE"}, true},
      {"K\xC3\xA4se\nsp\xC3\xA4tzle\n", {kCheese, "SP\x8ETZLE"}, false},
      {"\xE2\x80\x9EK\xC3\xA4se\xE2\x80\x9C\n", {"\"" + kCheese + "\""}, true},  // near forms
      {kAcrossRead, {kCheese}, true},
      {std::string(300 * 1024, 'z') + " k\xC3\xA4se\n", {kCheese}, true},  // a long line
  };
  const ScanSizes kSizes[] = {{}, {64, 7}, {16, 1}, {8, 2}};
  for (const ScanSizes& sizes : kSizes) {
    SCOPED_TRACE("block " + std::to_string(sizes.block) + ", piece " + std::to_string(sizes.piece));
    for (const auto& c : kCases) {
      ItemScanner scanner(c.words, sizes);
      EXPECT_EQ(c.match, Scan(scanner, c.bytes)) << testing::PrintToString(c.bytes.substr(0, 40));
    }
  }
}

// A line of many megabytes is tested in pieces, not held: the scanner's
// memory stays at its block and piece, and a word across two pieces counts.
TEST_F(ItemScanTest, ALongLineIsTestedInPiecesThatOverlapByTheLongestWord) {
  const ScanSizes sizes{4096, 1000};
  std::string line(10000, 'x');
  line.replace(999 - 2, 6, "SHELLS");  // across the first pieces' boundary
  line.replace(5000, 4, "LIST");
  for (const bool nul : {false, true}) {  // a NUL sends the file line by line at once
    ItemScanner scanner({"SHELLS", "LIST"}, sizes);
    std::string bytes = line + "\r\nnext\r\n";
    if (nul) bytes.insert(10, 1, '\0');
    EXPECT_TRUE(Scan(scanner, bytes)) << nul;
    EXPECT_FALSE(Scan(scanner, "SHELLS" + std::string(10000, 'y') + "\r\nLIST\r\n")) << nul;
  }
}

// Random texts of the bytes that decide lines (the words' letters in both
// cases among them), each scanned by one reused scanner, must get the line
// reader's answer. Short texts hold NUL and byte 26 too; long ones (beyond a
// read block) only letters, blanks, CR and LF.
TEST_F(ItemScanTest, AgreesWithTheLineReaderOnRandomTexts) {
  const std::string lineBytes = "abAB ab\r\r\n\n";
  const std::string allBytes = lineBytes + std::string("\x1a\0", 2);
  std::mt19937 random(20261221);
  const std::vector<std::vector<std::string>> wordSets = {{"AB"}, {"AB", "BA"}, {"AAB", "B B"}};
  for (const auto& words : wordSets) {
    ItemScanner scanner(words, words.size() == 2 ? ScanSizes{4096, 3} : ScanSizes{});
    for (int round = 0; round < 300; ++round) {
      const bool large = round % 50 == 0;
      const std::string& alphabet = large ? lineBytes : allBytes;
      std::string bytes(large ? 300000 + random() % 300000 : random() % 40, ' ');
      for (char& c : bytes) c = alphabet[random() % alphabet.size()];
      ASSERT_EQ(LineReaderAnswer(bytes, words), Scan(scanner, bytes))
          << "words " << words.front() << ", size " << bytes.size() << ", round " << round;
    }
  }
}

}  // namespace
}  // namespace nelk

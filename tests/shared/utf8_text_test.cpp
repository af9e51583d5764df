// Tests of UTF-8 text files as CP437: the charset by the first high byte, and the conversion.
#include "shared/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelk {
namespace {

using namespace std::string_literals;

// Runs tables of byte strings through the UTF-8 to CP437 conversion and compares the exact bytes
// that come out. This helper converts in place, one buffer being both source and destination, and
// cuts the string to the returned size. Later tests cover the search for the first high byte and
// the charset object, which settles on a charset at the first high byte or byte-order mark and
// keeps it for later pieces of the same file. Its state is why the table-driven test takes a fresh
// object per case.
std::string Converted(std::string utf8) {
  utf8.resize(Utf8ToCp437(utf8.data(), utf8.size(), utf8.data()));
  return utf8;
}

struct Conversion {
  const char* name;
  std::string utf8;
  std::string cp437;
};

const Conversion kConversions[] = {
    {"ascii and control bytes stay", "a\x1b[1m\t\x07~\x7f", "a\x1b[1m\t\x07~\x7f"},
    {"letters of the code page", "K\xC3\xA4se \xC3\x84\xC3\xB6\xC3\x9C\xC3\x9F \xC3\xA9\xC3\xB1",
     "K\x84se \x8E\x94\x9A\xE1 \x82\xA4"},
    {"box drawing, shades, square", "\xE2\x95\x94\xE2\x95\x90\xE2\x96\x91\xE2\x96\xA0",
     "\xC9\xCD\xB0\xFE"},
    {"curly, low and reversed quotes, primes",
     "\xE2\x80\x9C" "a\xE2\x80\x9D \xE2\x80\x98" "b\xE2\x80\x99 \xE2\x80\x9E" "c\xE2\x80\x9F "
     "\xE2\x80\x9A" "d\xE2\x80\x9B 5\xE2\x80\xB2 6\xE2\x80\xB3",
     "\"a\" 'b' \"c\" 'd' 5' 6\""},
    {"hyphens, dashes and the minus",
     "\xE2\x80\x90\xE2\x80\x91\xE2\x80\x92\xE2\x80\x93\xE2\x80\x94\xE2\x80\x95\xE2\x88\x92",
     "-------"},
    {"ellipsis", "und\xE2\x80\xA6", "und..."},
    {"no-break, thin and narrow no-break spaces", "a\xC2\xA0" "b\xE2\x80\x89" "c\xE2\x80\xAF" "d",
     "a b c d"},
    {"bullet", "\xE2\x80\xA2 item", "\xF9 item"},
    {"glyphs of control positions: smiley, section, pilcrow, house",
     "\xE2\x98\xBA\xC2\xA7\xC2\xB6\xE2\x8C\x82", "????"},
    {"characters the code page lacks: euro, o-slash, cjk, emoji",
     "\xE2\x82\xAC\xC3\xB8\xE6\x97\xA5\xF0\x9F\x98\x80", "????"},
    {"the highest character", "\xF4\x8F\xBF\xBF", "?"},
    {"continuation bytes alone", "a\x80\xBF" "b", "a??b"},
    {"bytes that never begin a sequence", "\xC0\xC1\xF5\xFF", "????"},
    {"overlong forms", "\xC0\xAF \xE0\x80\xAF \xF0\x80\x80\xAF", "?? ??? ????"},
    {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", "??????"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
    {"a sequence cut by an ascii byte", "\xE2\x82x\xF0\x9F\x98y", "??x???y"},
    {"a sequence cut by the end", "ok\xF0\x9F\x98", "ok???"},
    {"cp437 bytes read as utf-8", "\x84\x94\x81", "???"},
};

TEST(Utf8ToCp437Test, TurnsCharactersIntoCodePageBytesAndNearForms) {
  for (const Conversion& c : kConversions) {
    EXPECT_EQ(Converted(c.utf8), c.cp437) << c.name;
    // Converting in place relies on the result never being longer than its source. The ellipsis is
    // the tight case, three bytes turning into three dots.
    EXPECT_LE(c.cp437.size(), c.utf8.size()) << c.name;
  }
}

TEST(Utf8ToCp437Test, WritesToAPlaceBeforeItsBytes) {
  std::string text = "...K\xC3\xA4se \xE2\x80\xA6 end";
  // The destination starts three bytes before the source in the same buffer, so the ranges overlap
  // and writing must never overtake reading.
  const size_t size = Utf8ToCp437(text.data() + 3, text.size() - 3, text.data());
  // The string keeps its old length of 16, so only the 12 bytes written are compared; old bytes
  // remain after them.
  EXPECT_EQ(text.substr(0, size), "K\x84se ... end");
}

TEST(FindHighByteTest, FindsTheFirstByteAboveAsciiAtAnyPlace) {
  for (size_t size = 0; size < 150; ++size) {
    // When `at` equals `size` no high byte is placed, and the expected answer is the size itself.
    for (size_t at = 0; at <= size; ++at) {
      std::string text(size, 'a');
      if (at < size) text[at] = '\x80';
      // A second high byte right behind the first makes sure that the earlier of two neighbours is
      // reported.
      if (at + 1 < size) text[at + 1] = '\xFF';
      EXPECT_EQ(FindHighByte(text.data(), text.size()), at) << size << " " << at;
    }
  }
}

struct Decision {
  const char* name;
  std::string file;
  TextCharset charset;
  std::string text;
};

// Has to stay above the table below, whose entries are built from it: within one source file such
// objects are initialised in order of definition.
const std::string kBom = "\xEF\xBB\xBF";

// The first byte above 127 decides: a valid sequence there is UTF-8, even
// in a file its writer meant as CP437; anything else is CP437.
const Decision kDecisions[] = {
    {"ascii decides nothing", "plain\r\nlines\n", TextCharset::kUndecided, "plain\r\nlines\n"},
    {"byte-order mark", kBom + "K\xC3\xA4se", TextCharset::kUtf8, "K\x84se"},
    {"byte-order mark alone", kBom, TextCharset::kUtf8, ""},
    {"byte-order mark with cp437 after it", kBom + "\x84", TextCharset::kUtf8, "?"},
    {"first high byte a valid sequence", "K\xC3\xA4se\n\x84", TextCharset::kUtf8, "K\x84se\n?"},
    {"cp437 whose first high bytes read as utf-8", "\xC3\xA4 \xB0\xB1", TextCharset::kUtf8,
     "\x84 ??"},
    {"cp437 beginning with a-umlaut", "\x84" "ber \xC3\xA4", TextCharset::kCp437,
     "\x84" "ber \xC3\xA4"},
    {"cp437 box drawing", "\xC9\xCD\xCD\xBB", TextCharset::kCp437, "\xC9\xCD\xCD\xBB"},
    {"first sequence overlong", "\xC0\x80 \xC3\xA4", TextCharset::kCp437, "\xC0\x80 \xC3\xA4"},
    {"first sequence a surrogate", "\xED\xA0\x80 \xC3\xA4", TextCharset::kCp437,
     "\xED\xA0\x80 \xC3\xA4"},
    {"first sequence above U+10FFFF", "\xF4\x90\x80\x80", TextCharset::kCp437,
     "\xF4\x90\x80\x80"},
    {"first sequence cut by a line end", "\xC3\n\xA4", TextCharset::kCp437, "\xC3\n\xA4"},
    {"first sequence cut by the file's end", "ab\xE2\x82", TextCharset::kCp437, "ab\xE2\x82"},
};

TEST(FileCharsetTest, TheFirstHighByteDecidesForTheWholeFile) {
  for (const Decision& d : kDecisions) {
    FileCharset charset;
    std::string text = d.file;
    // The last argument marks the start of the file, where a byte-order mark is dropped. The text
    // is converted in its own buffer, hence the resize before comparing.
    text.resize(charset.ToText(text.data(), text.size(), true));
    EXPECT_EQ(charset.charset(), d.charset) << d.name;
    EXPECT_EQ(text, d.text) << d.name;
  }
}

TEST(FileCharsetTest, KeepsItsDecisionForTheFileRestAndDropsAByteOrderMarkOnlyAtTheStart) {
  FileCharset utf8;
  std::string first = "\xC3\xA4";
  first.resize(utf8.ToText(first.data(), first.size(), true));
  std::string later = kBom + "\x84 \xC3\xB6";
  later.resize(utf8.ToText(later.data(), later.size(), false));
  // Away from the start the mark is an ordinary character CP437 lacks, giving the first "?"; the
  // lone 84 gives the second, and C3 B6 becomes 94.
  EXPECT_EQ(later, "?? \x94");

  FileCharset cp437;
  std::string head = "\x84";
  // Called only to settle the object on CP437, so the returned size is not needed.
  cp437.ToText(head.data(), head.size(), true);
  std::string rest = "\xC3\xA4";
  // C3 A4 would be a valid UTF-8 letter, but after the decision for CP437 both bytes stay as they
  // are.
  EXPECT_EQ(cp437.ToText(rest.data(), rest.size(), false), 2u);
  EXPECT_EQ(rest, "\xC3\xA4");
}

TEST(FileCharsetTest, TellsTheBytesOfACharacterTheTextsEndCuts) {
  // Each number counts the bytes at the end that more input could still complete. E0 80, F4 90 and
  // ED A0 give 0 although they look unfinished, since no further byte can make them valid: they
  // begin an overlong form, a value above U+10FFFF and a surrogate.
  const std::pair<std::string, size_t> kCuts[] = {
      {"ab\xC3", 1},          {"\xE2\x82", 2},         {"x\xF0\x9F\x98", 3},
      {"\xC3\xA4", 0},        {"\xE2\x82\xAC", 0},     {"\xE0\x80", 0},
      {"\xF4\x90", 0},        {"\x80\x80\x80", 0},     {"abc", 0},
      {"", 0},                {"\xC0", 0},             {"\xED\xA0", 0},
  };
  const FileCharset undecided;
  for (const auto& [text, cut] : kCuts) {
    EXPECT_EQ(undecided.CutCharacter(text), cut) << testing::PrintToString(text);
  }
  FileCharset cp437;
  std::string head = "\x84";
  cp437.ToText(head.data(), head.size(), true);
  // The same text gives 1 while the charset is undecided; in CP437 each byte is a whole character,
  // so nothing is cut.
  EXPECT_EQ(cp437.CutCharacter("ab\xC3"), 0u);
}

}  // namespace
}  // namespace nelk

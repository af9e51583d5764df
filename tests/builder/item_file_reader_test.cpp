// Tests of the item file reader: lines from the first block or read on past it, one buffer.
#include "builder/item_file_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host_error.h"
#include "item_lines_of.h"
#include "shared/line_reader.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::string_literals;

// Files whose lines end in, at or past the end of the first block, read one
// after another by one reader: each gives what a LineReader reads from it.
TEST(ItemFileReaderTest, GivesTheLinesALineReaderReadsWhereverTheyEnd) {
  constexpr size_t kBlock = kItemFirstBlockSize;
  const std::string keys = "  keys , more  ";
  const std::string kCases[] = {
      keys + "\r\n  The title \r\ntext\r\n",
      std::string(kBlock + 900, 'k') + "\r\ntitle\r\n",  // the first line is longer
      std::string(kBlock - 1, 'k') + "\r\ntitle\r\n",    // its CR ends the block
      std::string(kBlock - 1, 'k') + "\rtitle\r\n",
      std::string(kBlock - 2, 'k') + "\r\ntitle\r\n",           // its LF ends the block
      "keys\r\n" + std::string(kBlock, 't') + "\r\n",           // the title goes on past it
      "keys\r\n" + std::string(kBlock - 7, 't') + "\r\nafter",  // its CR ends the block
      "keys\r\n" + std::string(kBlock - 7, 't') + "\r" + std::string(300, '\0') + "\n",
      "keys\r\n" + std::string(kBlock - 8, 't') + "\n\rmore\r\n",  // LF CR at the end of it
      "k\0e\0y\0s\r\ntitle\r\n"s,
      "keys\r\ntitle",
      "keys",
      "",
      "keys\r\nti\x1atle\r\n",
      std::string(kBlock + 10, 'k') + "\x1a\r\ntitle\r\n",
      // past the first block the reader goes on with its own blocks of 4 KiB
      std::string(4 * 1024 - 1, 'k') + "\r\ntitle\r\n",
      "keys\r\n" + std::string(4 * 1024 - 7, 't') + "\r\nafter",
      "short\r\nlast\r\n",  // after long files: nothing of theirs is left in the buffer
      // UTF-8 items: an umlaut that the first block's end cuts, a mark
      "keys\r\n" + std::string(kBlock - 7, 't') + "\xC3\xA4\r\n",
      std::string(kBlock - 1, 'k') + "\xC3\xA4\r\nt\xC3\xB6\r\n",
      "\xEF\xBB\xBFK\xC3\xA4se\nK\xC3\xA4se \xE2\x80\x93 ein Rezept\n",
  };
  const ScratchDir dir;
  for (const ItemMode mode : {ItemMode::kTxt, ItemMode::kSda}) {
    ItemFileReader reader(mode);
    const DirectoryHandle items = DirectoryHandle::Open(dir.path());
    int n = 0;
    for (const std::string& bytes : kCases) {
      const std::string name = "I" + std::to_string(n++) + ".TXT";
      dir.WriteFile(name, bytes);
      const ItemLines read = reader.Read(ItemLibrary({dir.path()}), items, name);
      const ItemLines expected = ItemLinesOf(bytes, mode);
      EXPECT_EQ(read.keywords, expected.keywords) << name;
      EXPECT_EQ(read.title, expected.title) << name;
    }
    // The last one's title in CP437, as the index stores it.
    const std::string last = "I" + std::to_string(n - 1) + ".TXT";
    const ItemLines utf8 = reader.Read(ItemLibrary({dir.path()}), items, last);
    EXPECT_EQ(mode == ItemMode::kTxt ? utf8.title : utf8.keywords, "K\x84se - ein Rezept");
  }
}

// A file put in an item's place after the search is refused as the open
// finds it: a FIFO or a link out of the library is no item, so the run
// ends in the error report as for a file that cannot be read.
TEST(ItemFileReaderTest, AnItemThatCannotBeReadFailsWithItsNumber) {
  const ScratchDir dir;
  const ScratchDir outside;
  dir.MakeDir("FOLDER.TXT");
  dir.MakeFifo("FIFO.TXT");
  dir.MakeLink(outside.WriteFile("secret", "secret\r\nline\r\n"), "SECRET.TXT");
  const DirectoryHandle items = DirectoryHandle::Open(dir.path());
  const ItemLibrary library({dir.path()});
  ItemFileReader reader(ItemMode::kTxt);
  struct Case {
    const char* name;
    int number;
  };
  const Case kCases[] = {
      {"FOLDER.TXT", 75}, {"GONE.TXT", 53}, {"FIFO.TXT", 53}, {"SECRET.TXT", 53},
  };
  for (const Case& c : kCases) {
    try {
      reader.Read(library, items, c.name);
      ADD_FAILURE() << c.name << " was read";
    } catch (const HostError& error) {
      EXPECT_EQ(error.number(), c.number) << c.name;
      EXPECT_EQ(std::string(error.what()).rfind("open " + dir.PathOf(c.name) + ": ", 0), 0u)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace nelk

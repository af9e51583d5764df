// The full-text test of an item file: one line must hold every word.
#include "door/item_scan.h"

#include <gtest/gtest.h>

#include "fakes/fake_call.h"

namespace nelk {
namespace {

TEST(FileHasLineWithAllWords, FollowsTheLinesOfTheTextReader) {
  const struct {
    std::string bytes;
    std::vector<std::string> words;
    bool match;
  } kCases[] = {
      {"kw\r\ntitle\r\nthe Shell here\r\n", {"SHELL"}, true},
      {"a shell\r\na list\r\n", {"SHELL", "LIST"}, false},
      {"a list and a shell\r\n", {"SHELL", "LIST"}, true},
      {"no such word\r\n", {"SHELL"}, false},
      {std::string("sh\0ell\r\n", 8), {"SHELL"}, true},     // NUL bytes are dropped
      {"before\x1ashell\r\n", {"SHELL"}, false},           // byte 26 ends the file
      {"shell\n\rlist\r\n", {"SHELL", "LIST"}, true},      // LF CR does not end a line
      {"shell\r\n\rlist\r\n", {"SHELL", "LIST"}, false},
      {"last line without CR: Shell List", {"SHELL", "LIST"}, true},
      {"", {"SHELL"}, false},
      {"anything", {}, true},
  };
  testing::FakeCall fake;
  for (const auto& c : kCases) {
    fake.dir.Write("ITEM.TXT", c.bytes);
    HostFile file = HostFile::OpenForRead(fake.call.drives, "ITEM.TXT");
    EXPECT_EQ(c.match, FileHasLineWithAllWords(file, c.words)) << c.bytes;
  }
}

}  // namespace
}  // namespace nelk

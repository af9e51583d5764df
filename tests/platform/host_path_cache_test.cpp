// Host paths through the directory cache of a pass over many files.
#include "platform/host_path_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "drive_scratch_test.h"

namespace nelk {
namespace {

using namespace std::string_literals;

class HostPathCacheTest : public DriveScratchTest {
 protected:
  void SetUp() override {
    DriveScratchTest::SetUp();
    MakeDir("Lib/d01");
    MakeFile("Lib/d01/Item.Txt", "text\r\n");
    MakeFile("Top.txt", "top\r\n");
    SetDrive('C', "");
    SetDrive('X', "Lib");
  }
  DosDrives drives_;
};

// The cache gives what HostPath gives, for every shape of DOS path, the
// second time (directory from the cache) as the first.
TEST_F(HostPathCacheTest, GivesWhatHostPathGives) {
  const std::string kPaths[] = {
      "C:\\LIB\\D01\\ITEM.TXT", "c:/lib/d01/item.txt", "X:\\D01\\item.TXT", "X:d01\\Item.txt",
      "C:TOP.TXT",              "\\top.txt",           "top.TXT",           "lib\\D01\\ITEM.TXT",
      "C:\\LIB\\MISSING\\ITEM.TXT", "C:\\LIB\\D01\\NEW.TXT", "\\lib\\..\\LIB\\d01\\item.txt",
      "C:\\LIB\\D01\\", "C:", "", "C:\\LIB\\D01\\ITEM.TXT\0junk"s, "C:\\LI\0B\\D01\\ITEM.TXT"s,
  };
  ChangeTo("");
  HostPathCache cache(drives_);
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& dos : kPaths) {
      EXPECT_EQ(cache.HostPathOf(dos), HostPath(drives_, dos)) << dos << " pass " << pass;
    }
  }
}

// Names are matched as the host lookup matches them: the exact name first,
// else the smallest equal but for case; an entry made after the directory
// was listed is found too.
TEST_F(HostPathCacheTest, MatchesNamesAsTheHostLookupDoes) {
  MakeFile("Lib/d01/b.txt", "");
  MakeFile("Lib/d01/B.TXT", "");
  MakeFile("Lib/d01/B.txt", "");
  ChangeTo("");
  HostPathCache cache(drives_);
  const auto expectSame = [&](const std::string& dos) {
    EXPECT_EQ(cache.HostPathOf(dos), HostPath(drives_, dos)) << dos;
  };
  for (const char* name : {"b.txt", "B.TXT", "B.txt", "b.TXT", "ITEM.TXT", "item.txt"}) {
    expectSame(std::string("X:\\D01\\") + name);
  }
  MakeFile("Lib/d01/new.txt", "");
  MakeFile("Lib/d01/ITEM.TXT", "");
  for (const char* name : {"NEW.TXT", "new.txt", "ITEM.TXT", "item.txt", "Item.Txt"}) {
    expectSame(std::string("X:\\D01\\") + name);
  }
}

}  // namespace
}  // namespace nelk

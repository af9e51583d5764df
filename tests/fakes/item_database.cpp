// Small item databases for tests: BASE.FIL records, DIR.FIL and item files in a scratch directory.
#include "fakes/item_database.h"

#include "door/item_index.h"
#include "fakes/door_run.h"

namespace nelk::testing {

void WriteDatabase(const CallDir& dir, const std::vector<TestItem>& items) {
  std::string base;
  for (const TestItem& item : items) {
    base += EncodeRecord({item.key, item.keywords, item.title});
    // The record is already in base here, so an item without a file is still listed in BASE.FIL.
    if (!item.writeFile) continue;
    std::vector<std::string> lines = {item.keywords, item.title};
    lines.insert(lines.end(), item.text.begin(), item.text.end());
    dir.Write(item.fileName, TextFile(lines));
  }
  dir.Write("BASE.FIL", base);
}

void LoadDatabase(FakeCall& fake) {
  LoadDirectoryList(fake.call);
  LoadItemIndex(fake.call);
  // Drops what loading has sent, so sent() starts empty for the test. A limit set with FailSendAt
  // still counts those bytes, because ClearSent leaves sentTotal_ alone.
  fake.line->ClearSent();
}

std::vector<std::string> NumberedLines(int n, const std::string& prefix) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

}  // namespace nelk::testing

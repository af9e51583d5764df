// Small item databases for tests: BASE.FIL records, DIR.FIL and item files in a scratch directory.
#pragma once

#include <string>
#include <vector>

#include "fakes/fake_call.h"
#include "shared/index_record.h"

namespace nelk::testing {

/// One item: its key as stored, keywords, title, and the text of its file
/// (lines after the keyword and title lines); no file is written when
/// writeFile is false.
struct TestItem {
  std::string key;
  std::string keywords;
  std::string title;
  std::vector<std::string> text;
  std::string fileName;  // where the file goes, relative to the scratch dir
  bool writeFile = true;
};

/// Writes BASE.FIL (one record per item) and the item files.
void WriteDatabase(const CallDir& dir, const std::vector<TestItem>& items);

/// Loads the directory list and the index into the call, as start-up does.
void LoadDatabase(FakeCall& fake);

/// A text of n lines "line 1" ... "line n".
std::vector<std::string> NumberedLines(int n, const std::string& prefix = "line ");

}  // namespace nelk::testing

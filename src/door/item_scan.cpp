// The full-text test of one item file: does one of its lines hold every word?
#include "door/item_scan.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "door/search_words.h"
#include "shared/bytes.h"
#include "shared/line_reader.h"

namespace nelk {
namespace {

constexpr char kEndOfFile = 26;
// Files up to this size are tested in memory; larger ones line by line.
constexpr uint64_t kWholeFileLimit = 64ULL * 1024 * 1024;

std::string ReadWhole(HostFile& file) {
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const size_t n = file.Read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

bool Contains(std::string_view text, const std::string& word) {
  return std::search(text.begin(), text.end(),
                     std::boyer_moore_horspool_searcher(word.begin(), word.end())) != text.end();
}

bool ScanLines(HostFile& file, const std::vector<std::string>& words) {
  file.Seek(0);
  SourceOf<HostFile> source(file);
  LineReader lines(source);
  std::string line;
  while (lines.ReadLine(line)) {
    // Words hold no blanks, so the line's outer blanks need no trimming.
    UpperCase(line);
    if (HoldsAllWords(line, words)) return true;
  }
  return false;
}

}  // namespace

bool FileHasLineWithAllWords(HostFile& file, const std::vector<std::string>& words) {
  if (words.empty() || file.Size() > kWholeFileLimit) return ScanLines(file, words);
  std::string text = ReadWhole(file);
  text.resize(std::min(text.size(), text.find(kEndOfFile)));
  // A NUL inside a word's letters would vanish from the line: the exact way.
  if (std::memchr(text.data(), '\0', text.size()) != nullptr) return ScanLines(file, words);
  UpperCase(text);
  for (const std::string& word : words) {
    if (!Contains(text, word)) return false;  // no line can hold it
  }
  // A single word lies within one line (it holds no CR); more words must
  // share a line, which the line reader decides.
  return words.size() == 1 || ScanLines(file, words);
}

}  // namespace nelk

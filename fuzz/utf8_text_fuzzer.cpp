// Fuzzes UTF-8 text files as CP437: the conversion in place and moved, and a file's text in pieces.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "shared/utf8_text.h"

namespace {

using nelk::FileCharset;
using nelk::TextCharset;
using nelk::fuzz::Expect;

// The control bytes of the text (below 32 and 127), which only ASCII gives.
std::string ControlBytes(const std::string& text) {
  std::string controls;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) controls.push_back(c);
  }
  return controls;
}

// The file's text read in pieces ending at the cuts, as the line reader
// reads it: a character a piece's end cuts waits for the next piece, unless
// the file has turned out CP437.
std::string InPieces(const std::string& file, const std::vector<size_t>& cuts,
                     TextCharset& charset) {
  FileCharset reading;
  std::string text;
  std::string held;
  bool atFileStart = true;
  size_t from = 0;
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const size_t to = i < cuts.size() ? cuts[i] : file.size();
    const bool goesOn = i < cuts.size();
    std::string piece = held + file.substr(from, to - from);
    from = to;
    const size_t cut = goesOn ? reading.CutCharacter(piece) : 0;
    const size_t whole = piece.size() - cut;
    const size_t size = reading.ToText(piece.data(), whole, atFileStart);
    Expect(size <= whole, "a piece never grows");
    held.clear();
    if (reading.charset() != TextCharset::kCp437) {
      held = piece.substr(whole);
      piece.resize(size);
    }
    if (whole > 0 || !goesOn) atFileStart = false;
    text += piece;
  }
  charset = reading.charset();
  return text;
}

}  // namespace

// The input: the file's bytes; from its end, where the pieces end and how
// far before them the conversion writes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const uint32_t cutSeed = provider.ConsumeIntegral<uint32_t>();
  const size_t shift = provider.ConsumeIntegralInRange<size_t>(0, 8);
  const std::string file = provider.ConsumeRemainingBytesAsString();

  std::string inPlace = file;
  inPlace.resize(nelk::Utf8ToCp437(inPlace.data(), inPlace.size(), inPlace.data()));
  Expect(inPlace.size() <= file.size(), "never more bytes than are read");
  Expect(inPlace.find('\xff') == std::string::npos, "no byte 255, which the door never sends");
  Expect(ControlBytes(inPlace) == ControlBytes(file), "control bytes come from ASCII alone");

  std::string moved = std::string(shift, '#') + file;
  const size_t movedSize = nelk::Utf8ToCp437(moved.data() + shift, file.size(), moved.data());
  Expect(moved.substr(0, movedSize) == inPlace, "written before its bytes it gives the same");

  // The whole file's text, and its charset by its first byte above 127.
  FileCharset whole;
  std::string text = file;
  text.resize(whole.ToText(text.data(), text.size(), true));
  const size_t first = nelk::FindHighByte(file.data(), file.size());
  const TextCharset rule = first == file.size() ? TextCharset::kUndecided
                           : nelk::BeginsUtf8Character(file, first) ? TextCharset::kUtf8
                                                                    : TextCharset::kCp437;
  Expect(whole.charset() == rule, "the first byte above 127 decides");
  Expect(rule == TextCharset::kUtf8 || text == file, "ASCII and CP437 files keep their bytes");
  Expect(rule != TextCharset::kUndecided || inPlace == file, "ASCII converts to itself");

  std::vector<size_t> cuts;
  uint32_t seed = cutSeed;
  for (size_t at = 0; !file.empty() && cuts.size() < 16;) {
    at += 1 + seed % 7;
    seed = seed * 1103515245u + 12345u;
    if (at >= file.size()) break;
    cuts.push_back(at);
  }
  TextCharset pieces = TextCharset::kUndecided;
  Expect(InPieces(file, cuts, pieces) == text, "pieces give the whole file's text");
  Expect(pieces == whole.charset(), "pieces decide as the whole file does");
  return 0;
}

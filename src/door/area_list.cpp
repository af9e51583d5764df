// The area list: the area file shown to the caller before the keyword search, with its stop keys.
#include "door/area_list.h"

#include <algorithm>
#include <cstdint>

#include "door/field_reader.h"
#include "door/input_line.h"
#include "door/stop_key_looks.h"
#include "door/strip_ansi.h"
#include "platform/host_file.h"
#include "shared/bytes.h"
#include "shared/line_reader.h"

namespace nelk {
namespace {

// How much of the file is read at once. A line longer than this is not
// carried from one block to the next: it is read line by line.
constexpr size_t kBlockSize = 64 * 1024;

// The bytes a plain line holds nowhere but in its line end (CR, LF), or not at all.
constexpr std::string_view kNotInPlainLine("\r\n\0\x1a\xff", 5);

bool HoldsByteOf(std::string_view bytes, std::string_view set) {
  return std::any_of(set.begin(), set.end(),
                     [bytes](char c) { return bytes.find(c) != std::string_view::npos; });
}

// The bytes before the first one no line of the list may hold anywhere (NUL,
// byte 26, byte 255): where the lines a block sends whole must end.
std::string_view BeforeForbiddenByte(std::string_view bytes) {
  size_t limit = bytes.size();
  for (const char c : std::string_view("\0\x1a\xff", 3)) limit = std::min(limit, bytes.find(c));
  return bytes.substr(0, limit);
}

// What is left after the plain lines of a block may be the start of the next
// plain line: it holds none of the bytes such a line may not hold, save a CR
// as its last byte, whose LF is not read yet.
bool MayStartPlainLine(std::string_view rest) {
  if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  return !HoldsByteOf(rest, kNotInPlainLine);
}

// Sends the list's lines and looks for a stop key after each one that
// completes StopKeyLooks::kEvery bytes since the previous look (and after
// the first).
class ListOutput {
 public:
  explicit ListOutput(Call& call) : call_(call), ascii_(call.state.displayMode == "ASC") {}

  /// Sends one line as the file gave it; false when a stop key ends the list.
  bool SendLine(std::string& line) {
    if (ascii_) StripAnsi(line);
    line += kLineEnd;
    SendText(call_.io, line);
    looks_.Sent(line.size());
    return looks_.Left() > 0 || !LookForStopKey(call_, looks_);
  }

  /// Sends whole lines already ended by LF CR as the file gave them (each
  /// line cleaned by itself in ASCII mode), as few texts as the stop-key looks
  /// allow: each text ends with the line at which a look is due. False when a
  /// stop key ends the list.
  bool SendLines(std::string_view lines) {
    return ascii_ ? SendCleanLines(StripAnsiByLine(lines)) : SendCleanLines(lines);
  }

 private:
  bool SendCleanLines(std::string_view lines) {
    while (!lines.empty()) {
      // The look is due after the first line that ends Left() bytes or more
      // from here; its line end LF CR starts 2 bytes earlier.
      const size_t due = looks_.Left();
      const size_t lineFeed = lines.find('\n', due < 2 ? 0 : due - 2);
      if (lineFeed == std::string_view::npos) {
        SendText(call_.io, lines);
        looks_.Sent(lines.size());
        return true;
      }
      SendText(call_.io, lines.substr(0, lineFeed + 2));
      if (LookForStopKey(call_, looks_)) return false;
      lines.remove_prefix(lineFeed + 2);
    }
    return true;
  }

  Call& call_;
  const bool ascii_;
  StopKeyLooks looks_;
};

// Turns every CR LF of plain lines into LF CR, in place: in them every CR
// comes before an LF and every LF after a CR, so swapping the two bytes
// wherever they stand does it, in one pass the compiler makes vector code of.
void TurnLineEnds(char* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    bytes[i] = c == '\r' ? '\n' : (c == '\n' ? '\r' : c);
  }
}

// True when every CR of the bytes comes right before an LF and every LF right
// after a CR. One pass without branches, again made vector code.
bool OnlyCrLfPairs(std::string_view bytes) {
  if (bytes.empty()) return true;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  unsigned unpaired = (p[0] == '\n' ? 1u : 0u) | (p[n - 1] == '\r' ? 1u : 0u);
  unsigned char mismatch = 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    mismatch |= static_cast<unsigned char>((p[i] == '\r') != (p[i + 1] == '\n'));
  }
  return (unpaired | mismatch) == 0;
}

// Lines that end in LF alone, as Linux editors write them, in the LF CR the
// caller gets.
std::string LfLinesAsLineEnds(std::string_view lines) {
  std::string sent;
  sent.reserve(lines.size() + lines.size() / 16);
  for (size_t from = 0; from < lines.size();) {
    const size_t lf = lines.find('\n', from);
    sent.append(lines.substr(from, lf - from + 1));
    sent.push_back('\r');
    from = lf + 1;
  }
  return sent;
}

// How many lines end in the plain lines given (each ends in one LF).
size_t LineFeeds(std::string_view lines) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n'));
}

// The buffer's first `size` bytes, whole lines read from offset on, turned
// into the text the reader gives of them, in place.
std::string_view LinesAsText(LineReader& lines, std::string& buffer, size_t size, uint64_t offset) {
  return {buffer.data(), lines.TextOfLines(buffer.data(), size, offset)};
}

// Shows lines from the reader's position, each cut at a screen line's bound
// and counted in lineNumber; false once the list has ended (the file or a
// stop key), true when the reader has passed offset `until`.
bool ShowLinesUntil(LineReader& lines, ListOutput& out, uint64_t until, size_t& lineNumber,
                    const FieldReader::CutNotice& onCut) {
  std::string line;
  while (lines.Offset() < until) {
    if (!lines.ReadLineKept(line, kScreenLineBytes)) return false;
    ++lineNumber;
    if (lines.LastLineCut()) onCut(lineNumber);
    if (!out.SendLine(line)) return false;
  }
  return true;
}

// Shows the file in blocks of plain lines. Where a block is not plain lines,
// the line reader takes over up to the end of that block, so that every line
// is cut and cleaned exactly as the operator's text files are read; the
// blocks go on from the line after it. The plain lines are turned into the
// reader's text too (a UTF-8 file's into CP437), sharing the file's charset
// with it.
void ShowInBlocks(HostFile& file, ListOutput& out, const FieldReader::CutNotice& onCut) {
  SourceOf<HostFile> source(file);
  LineReader lines(source);
  std::string buffer;         // the start of a line carried over, then a block
  uint64_t bufferStart = 0;   // the file offset of buffer[0]
  size_t lineNumber = 0;      // of the lines shown so far
  for (;;) {
    const size_t carried = buffer.size();
    buffer.resize(carried + kBlockSize);
    const size_t got = file.Read(buffer.data() + carried, kBlockSize);
    buffer.resize(carried + got);
    // Only a line carried over can be longer than a screen line; the line
    // reader cuts it, as it cuts any other.
    const bool firstFits = buffer.find('\n') < kScreenLineBytes;
    size_t plain = firstFits ? PlainLinesLength(buffer) : 0;
    if (plain > 0) {
      const std::string_view text = LinesAsText(lines, buffer, plain, bufferStart);
      lineNumber += LineFeeds(text);
      TurnLineEnds(buffer.data(), text.size());
      if (!out.SendLines(text)) return;
    } else if (firstFits && (plain = LfLinesLength(buffer)) > 0) {
      const std::string_view text = LinesAsText(lines, buffer, plain, bufferStart);
      lineNumber += LineFeeds(text);
      if (!out.SendLines(LfLinesAsLineEnds(text))) return;
    }
    const std::string_view rest = std::string_view(buffer).substr(plain);
    const bool atEnd = got == 0;
    if (atEnd && !HoldsByteOf(rest, kNotInPlainLine)) {
      // A last line without CR is still a line.
      if (rest.empty()) return;
      std::string last(rest);
      last.resize(lines.TextOfLines(last.data(), last.size(), bufferStart + plain));
      out.SendLine(last);
      return;
    }
    if (!atEnd && rest.size() < kBlockSize && MayStartPlainLine(rest)) {
      buffer.erase(0, plain);
      bufferStart += plain;
      continue;
    }
    lines.Seek(bufferStart + plain);
    if (!ShowLinesUntil(lines, out, bufferStart + buffer.size(), lineNumber, onCut)) return;
    bufferStart = lines.Offset();
    file.Seek(bufferStart);
    buffer.clear();
  }
}

}  // namespace

std::string AreaFileName(const Call& call) { return "AREAS_" + call.state.setLetter + ".TXT"; }

void ShowAreaList(Call& call) {
  SendText(call.io, "\f");
  // The list has no error handling of its own: a file that cannot be opened
  // or read ends the find command in the general handling.
  const std::string name = AreaFileName(call);
  HostFile file = HostFile::OpenForRead(call.drives, name);
  ListOutput out(call);
  ShowInBlocks(file, out, LogCutLines(call, name));
  SendText(call.io, std::string(kLineEnd) + std::string(kLineEnd));
}

size_t LfLinesLength(std::string_view bytes) {
  const std::string_view head = BeforeForbiddenByte(bytes);
  std::string_view lines = head.substr(0, head.find('\r'));
  // The last LF ends a line of its own only when the byte after it is known
  // and no CR (which would pair with it): else that line is left out.
  for (int tries = 0; tries < 2; ++tries) {
    const size_t lastLf = lines.rfind('\n');
    if (lastLf == std::string_view::npos) return 0;
    if (lastLf + 1 < head.size() && head[lastLf + 1] != '\r') return lastLf + 1;
    lines = lines.substr(0, lastLf);
  }
  return 0;
}

size_t PlainLinesLength(std::string_view bytes) {
  // Nothing from the first byte a plain line may never hold.
  const std::string_view head = BeforeForbiddenByte(bytes);
  // Usually everything up to the last LF is plain lines.
  const size_t lastLineFeed = head.rfind('\n');
  if (lastLineFeed == std::string_view::npos) return 0;
  if (OnlyCrLfPairs(head.substr(0, lastLineFeed + 1))) return lastLineFeed + 1;
  // Else the lines end before the first CR or LF that stands alone.
  size_t end = 0;
  for (;;) {
    const size_t cr = head.find('\r', end);
    if (cr == std::string_view::npos || cr + 1 >= head.size() || head[cr + 1] != '\n' ||
        head.substr(end, cr - end).find('\n') != std::string_view::npos) {
      return end;
    }
    end = cr + 2;
  }
}

}  // namespace nelk

// The text-file line reader: lines as the operator's files and items are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/utf8_text.h"

namespace nelk {

/// Where a LineReader gets its bytes: a host file, or a string in tests.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Reads up to size bytes; 0 at the end.
  virtual size_t Read(char* buffer, size_t size) = 0;
  /// Moves to a byte offset from the start.
  virtual void Seek(uint64_t offset) = 0;
};

/// Any object with Read and Seek as a ByteSource (for example a host file).
template <class File>
class SourceOf final : public ByteSource {
 public:
  explicit SourceOf(File& file) : file_(file) {}
  size_t Read(char* buffer, size_t size) override { return file_.Read(buffer, size); }
  void Seek(uint64_t offset) override { file_.Seek(offset); }

 private:
  File& file_;
};

/// The offset of the first line end (a CR or an LF) in text at or after
/// from, where the line reader ends a line; npos when there is none.
size_t FindLineEnd(std::string_view text, size_t from = 0);

/// Reads text lines in large blocks: a line ends at CR, at LF, at CR LF or at
/// LF CR (each pair one line end), so that DOS files and the files of Linux
/// editors read alike; NUL bytes are dropped, also between the two bytes of a
/// pair; a byte 26 ends the file; a last line without an end is still a line;
/// lines have no length limit. Offsets are byte positions in the file, so a
/// reader can come back to the start of a line. A file may be CP437 or UTF-8
/// (FileCharset decides, at the first byte above 127 the reader passes, and
/// keeps that across Seek): lines are always CP437, a UTF-8 file's turned
/// into it as they are read, without its byte-order mark. Failures of the
/// source (HostError) pass through.
class LineReader {
 public:
  explicit LineReader(ByteSource& source);

  /// Reads the next line into line (without its CR). False at the end of the
  /// file, line then empty.
  bool ReadLine(std::string& line);

  /// Reads the next line as ReadLine does, keeping at most `keep` bytes of
  /// it (the first ones) in line: the rest of a longer line is passed over
  /// block by block without being held, so that memory stays bounded
  /// whatever the line. LastLineCut tells whether bytes were left out.
  bool ReadLineKept(std::string& line, size_t keep);
  /// True when the line ReadLineKept gave last was longer than it kept (NULs,
  /// which no line holds, do not count).
  bool LastLineCut() const { return lastCut_; }

  /// What ReadPiece gave.
  enum class Piece {
    kEndOfLine,  // the piece is the rest of its line
    kMore,       // the line goes on after the piece
    kNone,       // no line was left: the piece is empty
  };
  /// Reads the next piece of the current line into piece: the line's bytes
  /// up to its end, or up to where `budget` bytes of the file have been
  /// passed (NULs and the line end count), so that a reader of a line of any
  /// length holds and waits for no more than it chooses. The pieces of a line
  /// joined are what ReadLine gives; a last line of nothing but NULs ends in
  /// kNone, as ReadLine finds no line there. Offset stays at the line's start
  /// until its end has been read. A budget above 0 is taken. A UTF-8
  /// character the budget cuts is given whole with the next piece (its bytes
  /// counted against that piece's budget), so that a piece holds at most
  /// `budget` bytes, or 4 for a smaller budget.
  Piece ReadPiece(std::string& piece, size_t budget = std::numeric_limits<size_t>::max());
  /// True when no line is left.
  bool AtEnd();
  /// The byte offset of the next line to be read.
  uint64_t Offset() const;
  /// Goes to a byte offset (the start of a line given by Offset).
  void Seek(uint64_t offset);

  /// Turns whole lines that the caller read from the reader's file by
  /// itself, from `offset` on, into the text the reader gives of them, in
  /// place, and returns its size: lines that end at a line end or at the end
  /// of the file and hold no NUL, read in the file's order with what the
  /// reader reads, so that both share the file's charset.
  size_t TextOfLines(char* lines, size_t size, uint64_t offset);

 private:
  static constexpr size_t kUnknown = static_cast<size_t>(-1);

  bool Fill();  // a byte is at pos_ (the next block read if needed); false when none is left
  void SkipPairedEnd(char ended);  // passes NULs and the second byte of a CR LF or LF CR
  size_t NextLineEnd();            // the next CR or LF in the buffer from pos_, else end_
  Piece SkipRestOfLine();          // passes the current line's rest, setting lastCut_
  Piece SkipAsText();              // the same, reading it as pieces of text
  void AsText(std::string& piece, bool goesOn);  // a piece as read turned into the file's text

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t pos_ = 0;
  size_t end_ = 0;
  uint64_t bufferStart_ = 0;  // file offset of buffer_[0]
  uint64_t lineStart_ = 0;    // file offset of the next line (AtEnd may pass NULs after it)
  bool endOfData_ = false;    // the source is exhausted or a byte 26 was met
  size_t lineKept_ = 0;       // bytes of the current line given in earlier pieces
  size_t nextCr_ = kUnknown;  // the buffer's next CR and LF once looked for
  size_t nextLf_ = kUnknown;
  bool lastCut_ = false;  // ReadLineKept left bytes of its line out
  FileCharset charset_;   // CP437 or UTF-8, once decided; kept across Seek
  std::string held_;      // the first bytes of a character a piece's end cut, for the next piece
  bool atFileStart_ = true;  // nothing but NULs read since offset 0: a byte-order mark is dropped
};

/// A byte source over a string, for tests and for texts held in memory.
class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t Read(char* buffer, size_t size) override;
  void Seek(uint64_t offset) override;

 private:
  std::string bytes_;
  uint64_t pos_ = 0;
};

}  // namespace nelk

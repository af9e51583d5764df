// The new BASE.FIL: records numbered from 1, written beside the old index and put in its place at the end.
#pragma once

#include <string>

#include "platform/dos_files.h"
#include "platform/replacement_file.h"
#include "shared/index_record.h"

namespace nelk {

/// The highest record number: the record counter is 16-bit signed.
inline constexpr int kLastRecordNumber = 32767;

/// Writes the records of one run into a new BASE.FIL beside the old one in
/// the current directory. The old index stays whole until Commit puts the
/// new one in its place; a writer destroyed without Commit leaves no file.
class IndexWriter {
 public:
  /// Creates the new, empty index file. lastRecordNumber bounds the record
  /// numbers. Throws HostError.
  explicit IndexWriter(const DosDrives& drives, int lastRecordNumber = kLastRecordNumber);

  /// Takes the next record. Throws HostError 63 when its number would pass
  /// the last record number.
  void Add(const IndexRecord& record);
  /// Writes the records taken since the last Flush. Throws HostError.
  void Flush();
  /// Flushes and puts the new index in place of the old. Throws HostError.
  void Commit();

  /// The number of records taken so far (the last record's number).
  int count() const { return count_; }

 private:
  ReplacementFile file_;
  int lastRecordNumber_;
  int count_ = 0;
  std::string pending_;
};

}  // namespace nelk

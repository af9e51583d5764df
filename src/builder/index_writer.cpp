// The new BASE.FIL: records numbered from 1, written beside the old index and put in its place at the end.
#include "builder/index_writer.h"

#include "platform/host_error.h"

namespace nelk {

IndexWriter::IndexWriter(const DosDrives& drives, int lastRecordNumber)
    : file_(drives, "base.fil"), lastRecordNumber_(lastRecordNumber) {}

void IndexWriter::Add(const IndexRecord& record) {
  if (count_ >= lastRecordNumber_) {
    throw HostError(error_number::kBadRecordNumber,
                    "BASE.FIL record " + std::to_string(count_ + 1) + " is past the last number");
  }
  ++count_;
  pending_ += EncodeRecord(record);
}

void IndexWriter::Flush() {
  file_.Write(pending_);
  pending_.clear();
}

void IndexWriter::Commit() {
  Flush();
  file_.Commit();
}

}  // namespace nelk

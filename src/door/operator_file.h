// An operator's text file (or an item) open for reading, read line by line.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/dos_files.h"
#include "platform/host_file.h"
#include "shared/line_reader.h"

namespace nelk {

/// A text file of the operator's (menu, prompt lines, screens), or an item
/// the viewer opened, open while this lives. Failures to open or read throw
/// HostError.
class OperatorFile {
 public:
  OperatorFile(const DosDrives& drives, std::string_view dosName)
      : OperatorFile(HostFile::OpenForRead(drives, dosName)) {}
  /// The lines of a file opened already (an item, say).
  explicit OperatorFile(HostFile file) : file_(std::move(file)), source_(file_), lines_(source_) {}
  OperatorFile(const OperatorFile&) = delete;
  OperatorFile& operator=(const OperatorFile&) = delete;

  LineReader& lines() { return lines_; }

 private:
  HostFile file_;
  SourceOf<HostFile> source_;
  LineReader lines_;
};

}  // namespace nelk

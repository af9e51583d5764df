// An operator's text file opened by its DOS name, read line by line.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/host_file.h"
#include "shared/line_reader.h"

namespace nelk {

/// A text file of the operator's (menu, prompt lines, screens), open while
/// this lives. Failures to open or read throw HostError.
class OperatorFile {
 public:
  OperatorFile(const DosDrives& drives, std::string_view dosName)
      : file_(HostFile::OpenForRead(drives, dosName)), source_(file_), lines_(source_) {}
  OperatorFile(const OperatorFile&) = delete;
  OperatorFile& operator=(const OperatorFile&) = delete;

  LineReader& lines() { return lines_; }

 private:
  HostFile file_;
  SourceOf<HostFile> source_;
  LineReader lines_;
};

}  // namespace nelk

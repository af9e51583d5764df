// NELKKEY.LOG, the builder's log: bare lines, appended one at a time.
#include "builder/builder_log.h"

#include <string>

#include "platform/host_file.h"

namespace nelk {

void AppendBuilderLog(const DosDrives& drives, std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  AppendToFile(drives, "NELKKEY.LOG", bytes);
}

BuilderLog BuilderLogFile(const DosDrives& drives) {
  return [drives](std::string_view line) { AppendBuilderLog(drives, line); };
}

}  // namespace nelk

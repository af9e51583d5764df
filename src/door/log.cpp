// The door's log NELK.LOG: one dated line per event.
#include "door/log.h"

#include <cstdio>
#include <string>

#include "door/failure_report.h"
#include "platform/host_error.h"
#include "platform/host_file.h"
#include "platform/process_id.h"
#include "shared/bytes.h"

namespace nelk {

std::string LogTag(std::optional<int> node, int processId) {
  if (node) return "Node " + std::to_string(*node) + ": ";
  return "Pid " + std::to_string(processId) + ": ";
}

std::string FormatLogLine(const std::tm& when, std::string_view tag, std::string_view text) {
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d / %02d:%02d:%02d ", when.tm_mon + 1,
                when.tm_mday, when.tm_year + 1900, when.tm_hour, when.tm_min, when.tm_sec);
  std::string line = stamp;
  // Doors of several nodes share the log: the tag tells their lines apart.
  line.append(tag);
  // A control byte (DEL and the 8-bit controls 128 to 159 included) in a name
  // taken from outside (a switch, the caller file, a drop file) must not
  // start a line of its own, hide part of one or reach a terminal that shows
  // the log (one that reads 155 as ESC [, say): it is shown as "?".
  for (const char c : text) {
    line.push_back(IsControlByte(static_cast<unsigned char>(c)) ? '?' : c);
  }
  line.append("\r\n");
  return line;
}

void WriteLog(Call& call, std::string_view text) {
  try {
    AppendToFile(call.drives, "NELK.LOG",
                 FormatLogLine(call.io.clock->LocalNow(), LogTag(call.state.node, ProcessId()),
                               text));
  } catch (const HostError& error) {
    // Not through the error handling, which itself logs: say it once and go on.
    if (!call.logWarningShown) {
      call.logWarningShown = true;
      LocalPrint(call.io, std::string("Cannot write NELK.LOG: ") + error.what());
      ReportFailure(call, AbsoluteHostPath(HostPathForCreate(call.drives, "NELK.LOG")),
                    error.reason());
    }
  }
}

void WriteLogOnce(Call& call, const std::string& text) {
  if (call.loggedOnce.insert(text).second) WriteLog(call, text);
}

}  // namespace nelk

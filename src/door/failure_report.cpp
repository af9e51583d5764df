// What failed, told to the sysop on standard error: the host path and the reason.
#include "door/failure_report.h"

#include "platform/dos_files.h"
#include "platform/standard_error.h"

namespace nelk {

std::string AbsoluteHostPath(const std::string& hostPath) {
  if (!hostPath.empty() && hostPath.front() == '/') return hostPath;
  const std::string here = WorkingDirectory();
  if (here.empty()) return hostPath;  // the current directory is gone: say what is known
  return here == "/" ? "/" + hostPath : here + "/" + hostPath;
}

void ReportFailure(Call& call, std::string_view hostPath, std::string_view reason) {
  // The console's view keeps its order: what the door showed comes first.
  if (call.io.console != nullptr) FlushOutput(call.io);
  WriteStandardErrorLine("nelk: " + std::string(hostPath) + ": " + std::string(reason),
                         call.lineFd);
}

}  // namespace nelk

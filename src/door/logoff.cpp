// Log-off: the question, the exit screen and the end of the call.
#include "door/logoff.h"

#include <string>

#include "door/exit_door.h"
#include "door/field_reader.h"
#include "door/input_line.h"
#include "door/log.h"
#include "door/operator_file.h"
#include "door/prompt_table.h"
#include "platform/host_error.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

// Sends the exit file of the screen mode; false when it cannot be read.
bool SendExitFile(Call& call) {
  try {
    const std::string fileName = "EXIT." + call.screenMode;
    OperatorFile file(call.drives, fileName);
    FieldReader lines(file.lines(), kScreenLineBytes, LogCutLines(call, fileName));
    std::string line;
    while (lines.ReadLine(line)) SendText(call.io, line + std::string(kLineEnd));
    return true;
  } catch (const HostError&) {
    // A read that fails midway also lands here, after its earlier lines have gone out, so the
    // caller may see part of one screen before the next.
    return false;
  }
}

void SendExitScreen(Call& call) {
  // Two tries at most: a failed ANS turns the mode to ASC, and a failure in any other mode sends
  // the plain line and returns.
  while (!SendExitFile(call)) {
    if (call.screenMode != "ANS") {
      // Half a screen of line feeds, so a length of 25 gives 12; a negative length must become 0
      // before the cast to size_t.
      const std::string feeds(static_cast<size_t>(std::max(0, call.state.screenLength / 2)), '\n');
      SendText(call.io, "\f" + feeds + std::string(18, ' ') + "YOU HAVE NOW LOGGED OFF " +
                            call.state.nameLine);
      return;
    }
    call.screenMode = "ASC";
  }
}

}  // namespace

void Logoff(Call& call, std::string_view mode) {
  const std::string& keys = call.prompts[38];
  // Neither empty nor meant as a key, so that the question is asked at least once.
  std::string answer = "*";
  while (!answer.empty() && answer != KeyOf(keys, 1) && answer != KeyOf(keys, 2)) {
    SendText(call.io, call.state.promptStart + call.prompts[37] + " ");
    answer = InputLine(call);
  }
  if (answer.empty() || answer == KeyOf(keys, 1)) LogOffCaller(call, mode);
  // Reached only with the second key, since LogOffCaller does not return.
  SendText(call.io, call.state.promptStart);
}

void LogOffCaller(Call& call, std::string_view mode) {
  call.screenMode = mode;
  SendExitScreen(call);
  WriteLog(call, "* OFFLINE *");
  ExitDoor(call);
}

}  // namespace nelk

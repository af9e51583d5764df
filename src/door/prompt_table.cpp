// The forty prompt lines of LINES_<letter>.FIL.
#include "door/prompt_table.h"

#include <string>

#include "door/exit_door.h"
#include "door/failure_report.h"
#include "door/field_reader.h"
#include "door/log.h"
#include "door/operator_file.h"
#include "door/strip_ansi.h"
#include "platform/host_error.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

// The lines every LINES file must hold.
constexpr size_t kRequiredPromptLines = 40;

// Ends the door on the prompt-line file, which failed for reason.
[[noreturn]] void PromptLinesFatal(Call& call, std::string_view name, std::string_view reason) {
  constexpr std::string_view kText = "NO OR BAD FILE LINES_x.FIL";
  WriteLog(call, kText);
  SendText(call.io, std::string(kText) + std::string(kSpacer) + "Program aborted" +
                        std::string(kLineEnd));
  ReportFailure(call, AbsoluteHostPath(HostPath(call.drives, name)), reason);
  ExitDoor(call, kExitFatal);
}

// Reads the forty texts, and line 41 when the file has it; false when the
// file runs short of forty.
bool ReadPromptLines(FieldReader& fields, PromptTable& prompts) {
  for (size_t odd = 1; odd < kRequiredPromptLines; odd += 2) {
    if (!fields.ReadLine(prompts[odd]) || !fields.ReadField(prompts[odd + 1])) return false;
  }
  if (!fields.ReadLine(prompts[41])) prompts[41] = kNoFurtherHitText;
  return true;
}

}  // namespace

void LoadPromptTable(Call& call, std::string_view letter, std::string_view mode) {
  PromptTable prompts;
  const std::string name = "LINES_" + std::string(letter) + ".FIL";
  try {
    OperatorFile file(call.drives, name);
    FieldReader fields(file.lines(), kScreenLineBytes, LogCutLines(call, name));
    if (!ReadPromptLines(fields, prompts)) {
      PromptLinesFatal(call, name, "too short (fewer than forty lines)");
    }
  } catch (const HostError& error) {
    PromptLinesFatal(call, name, error.reason());
  }
  if (mode == "ASC") {
    for (std::string& text : prompts) StripAnsi(text);
  }
  call.prompts = prompts;
}

std::string KeyOf(std::string_view keyLine, size_t k) {
  // For "NPQ", k = 3 gives "Q", while 0 and 4 give an empty text instead of reading outside the
  // line.
  return k >= 1 && k <= keyLine.size() ? std::string(1, keyLine[k - 1]) : std::string();
}

}  // namespace nelk

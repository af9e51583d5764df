// ANSI or ASCII for the caller: the mode switches and the mode command.
#include "door/display_mode.h"

#include <string>

#include "door/colour_table.h"
#include "door/log.h"
#include "door/menu_file.h"
#include "door/prompt_table.h"
#include "door/strip_ansi.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

constexpr std::string_view kSgrReset = "\x1b[0m";

}  // namespace

// Switches the call between ANSI and ASCII and derives the line's output form from display mode
// and charset together, so a change of either has to end in ApplyLineForm. The toggle sets the
// mode first, then refits colours, prompts and keys to it.
void SetDisplayMode(Call& call, std::string_view mode) {
  CallState& state = call.state;
  state.displayMode = mode;
  state.promptStart = mode == "ANS" ? std::string(kAnsiPromptStart) : std::string(kLineEnd);
  ApplyLineForm(call);
}

void ApplyLineForm(Call& call) {
  if (call.line == nullptr) return;
  const CallState& state = call.state;
  call.line->SetOutputForm(
      {state.charset == CharsetChoice::kUtf8 ? LineCharset::kUtf8 : LineCharset::kCp437,
       state.displayMode == "ANS"});
}

void ToggleDisplayMode(Call& call) {
  CallState& state = call.state;
  if (state.displayMode == "ANS") {
    // The colour in force stays on an ASCII caller's screen unless it is reset.
    SendText(call.io, kSgrReset);
    SetDisplayMode(call, "ASC");
    ClearColourTable(call);
    for (std::string& text : call.prompts) StripAnsi(text);
    WriteLog(call, "Mode: ASCII");
  } else {
    SetDisplayMode(call, "ANS");
    LoadColourTable(call);
    LoadPromptTable(call, state.setLetter, "ANS");
    WriteLog(call, "Mode: ANSI");
  }
  LoadCommandKeys(call, state.setLetter, state.displayMode);
}

}  // namespace nelk

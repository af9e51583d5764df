// The screens before the menu: loading, the caller file, the logo with its set choice.
#include "door/welcome_screens.h"

#include <optional>
#include <string>
#include <vector>

#include "door/display_mode.h"
#include "door/field_reader.h"
#include "door/input_line.h"
#include "door/log.h"
#include "door/operator_file.h"
#include "door/prompt_table.h"
#include "platform/host_error.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

// The first field of the caller file of the screen mode, or nothing when no
// caller file can be opened. An empty BBS.ANS leaves the door in ASCII mode.
std::optional<std::string> CallerFileName(Call& call) {
  for (;;) {
    try {
      const std::string fileName = "BBS." + call.screenMode;
      OperatorFile file(call.drives, fileName);
      FieldReader fields(file.lines(), kScreenLineBytes, LogCutLines(call, fileName));
      std::string name;
      if (fields.ReadField(name)) return name;
      call.screenMode = "ASC";
      return std::nullopt;
    } catch (const HostError&) {
      if (call.screenMode != "ANS") return std::nullopt;
      call.screenMode = "ASC";
    }
  }
}

// The logo file's lines; fewer than two cannot be shown.
std::vector<std::string> ReadLogo(Call& call, const std::string& name) {
  std::vector<std::string> lines;
  OperatorFile file(call.drives, name);
  FieldReader reader(file.lines(), kScreenLineBytes, LogCutLines(call, name));
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

// Shows the logo and asks its question; the set keys are compared as written.
void AskForSet(Call& call, const std::vector<std::string>& logo) {
  const std::string keys = logo.front() + "   ";
  for (size_t i = 1; i + 1 < logo.size(); ++i) SendText(call.io, logo[i] + std::string(kLineEnd));
  std::string reply = "*";
  while (reply != KeyOf(keys, 1) && reply != KeyOf(keys, 2) && reply != KeyOf(keys, 3) &&
         !reply.empty()) {
    SendText(call.io, call.state.promptStart + logo.back() + " ");
    reply = InputLine(call);
  }
  if (reply == KeyOf(keys, 2)) {
    call.state.setLetter = "B";
  } else if (reply == KeyOf(keys, 3)) {
    call.state.setLetter = "C";
  }
}

// A logo that cannot be shown is the sysop's to mend; the caller gets set A.
void LogoUnusable(Call& call, const std::string& name, const std::string& why) {
  const std::string text = "Logo file " + name + " not shown: " + why + "; using set A";
  LocalPrint(call.io, text);
  WriteLog(call, text);
}

}  // namespace

void ShowLoading(Call& call) {
  const CallState& state = call.state;
  SendText(call.io, "\fLOADING " + std::string(kProgramName) + std::string(kLineEnd) +
                        state.notice[0] + std::string(kLineEnd) + state.notice[1] +
                        std::string(kSpacer));
}

void ReadCallerFile(Call& call) {
  CallState& state = call.state;
  call.screenMode = "ANS";
  if (state.port != kLocalPort && state.userName.empty() && state.displayMode.empty()) {
    state.userName = CallerFileName(call).value_or("");
  } else if (state.userName.empty()) {
    state.userName = "LOCAL ";
  }
  WriteLog(call, "Online: " + state.userName);
  if (state.displayMode.empty()) SetDisplayMode(call, call.screenMode);
}

void ShowLogo(Call& call) {
  CallState& state = call.state;
  state.setLetter = "A";
  call.screenMode = state.displayMode;
  std::string name = "LOGO." + state.displayMode;
  if (state.displayMode == "ANS" && FileExists(call.drives, name) == 0) name = "LOGO.ASC";
  if (FileExists(call.drives, name) != 0) {
    try {
      const std::vector<std::string> logo = ReadLogo(call, name);
      if (logo.size() < 2) {
        LogoUnusable(call, name, "it has fewer than two lines");
      } else {
        AskForSet(call, logo);
      }
    } catch (const HostError& error) {
      LogoUnusable(call, name, error.what());
    }
  }
  WriteLog(call, (state.displayMode == "ANS" ? "MODE: ANSI / " : "MODE: ASCII / ") +
                     state.setLetter);
}

}  // namespace nelk

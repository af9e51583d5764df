// The screens before the menu: loading, the caller file, the logo with its set choice.
#include "door/welcome_screens.h"

#include <optional>
#include <string>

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

// The logo's first line, the set keys, and its last, the question.
struct Logo {
  std::string keys;
  std::string question;
};

// Shows the logo screen, the lines between its first and its last, as they
// are read: one line is held at a time, however many the file has. Nothing
// when the file has fewer than two lines, which cannot be shown.
std::optional<Logo> ShowLogoScreen(Call& call, const std::string& name) {
  OperatorFile file(call.drives, name);
  FieldReader reader(file.lines(), kScreenLineBytes, LogCutLines(call, name));
  Logo logo;
  if (!reader.ReadLine(logo.keys) || !reader.ReadLine(logo.question)) return std::nullopt;
  std::string next;
  while (reader.ReadLine(next)) {
    SendText(call.io, logo.question + std::string(kLineEnd));
    logo.question.swap(next);
  }
  return logo;
}

// Asks the logo's question; the set keys are compared as written.
void AskForSet(Call& call, const Logo& logo) {
  const std::string keys = logo.keys + "   ";
  std::string reply = "*";
  while (reply != KeyOf(keys, 1) && reply != KeyOf(keys, 2) && reply != KeyOf(keys, 3) &&
         !reply.empty()) {
    SendText(call.io, call.state.promptStart + logo.question + " ");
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
      const std::optional<Logo> logo = ShowLogoScreen(call, name);
      if (!logo) {
        LogoUnusable(call, name, "it has fewer than two lines");
      } else {
        AskForSet(call, *logo);
      }
    } catch (const HostError& error) {
      LogoUnusable(call, name, error.what());
    }
  }
  WriteLog(call, (state.displayMode == "ANS" ? "MODE: ANSI / " : "MODE: ASCII / ") +
                     state.setLetter);
}

}  // namespace nelk

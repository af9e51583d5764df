// The main menu file: the nine command keys, the menu screen and its prompt.
#include "door/menu_file.h"

#include <memory>
#include <string>

#include "door/exit_door.h"
#include "door/failure_report.h"
#include "door/field_reader.h"
#include "door/log.h"
#include "door/operator_file.h"
#include "platform/host_error.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

constexpr size_t kCommandSlots = 9;

constexpr std::string_view kTooShort = "too short (a menu needs a key line, a screen and a prompt)";

// The menu file of the screen mode: the one opened, or tried last.
std::string MenuName(const Call& call, std::string_view letter) {
  return "MENU_" + std::string(letter) + "." + call.screenMode;
}

// Ends the door on the menu file of the screen mode, which failed for reason.
[[noreturn]] void MenuFatal(Call& call, std::string_view letter, std::string_view reason) {
  const std::string text = "NO OR BAD FILE MENU_" + std::string(letter) + ".ANS OR MENU_" +
                           std::string(letter) + ".ASC,  program aborted";
  PlaceLocalCursor(call.io, 5, 1);
  SendText(call.io, text);
  WriteLog(call, text);
  ReportFailure(call, AbsoluteHostPath(HostPath(call.drives, MenuName(call, letter))), reason);
  ExitDoor(call, kExitFatal);
}

// Opens the menu file of the screen mode; a .ANS file that cannot be opened
// gives way to the .ASC one, for this reading only.
std::unique_ptr<OperatorFile> OpenMenu(Call& call, std::string_view letter) {
  for (;;) {
    try {
      return std::make_unique<OperatorFile>(call.drives, MenuName(call, letter));
    } catch (const HostError& error) {
      if (call.screenMode != "ANS") MenuFatal(call, letter, error.reason());
      call.screenMode = "ASC";
    }
  }
}

// Reads the next line the menu needs; a menu without it is a bad file.
std::string NeededLine(Call& call, FieldReader& lines, std::string_view letter) {
  std::string line;
  try {
    if (lines.ReadLine(line)) return line;
  } catch (const HostError& error) {
    MenuFatal(call, letter, error.reason());
  }
  MenuFatal(call, letter, kTooShort);
}

// Whether the menu has a line after the one read last. The look reads on
// when that line ended a block, so it fails as any read of the menu does.
bool MoreLines(Call& call, FieldReader& lines, std::string_view letter) {
  try {
    return !lines.AtEnd();
  } catch (const HostError& error) {
    MenuFatal(call, letter, error.reason());
  }
}

// The menu file's lines, each cut at a screen line's bound (and logged so).
FieldReader MenuLines(Call& call, LineReader& lines, std::string_view letter) {
  return FieldReader(lines, kScreenLineBytes, LogCutLines(call, MenuName(call, letter)));
}

}  // namespace

void SendMenuScreen(Call& call, LineReader& file, std::string_view letter) {
  FieldReader lines = MenuLines(call, file, letter);
  NeededLine(call, lines, letter);
  std::string line = NeededLine(call, lines, letter);
  while (MoreLines(call, lines, letter)) {
    SendText(call.io, line + std::string(kLineEnd));
    line = NeededLine(call, lines, letter);
  }
  call.menuPrompt = line;
}

void LoadCommandKeys(Call& call, std::string_view letter, std::string_view mode) {
  call.screenMode = mode;
  const std::unique_ptr<OperatorFile> menu = OpenMenu(call, letter);
  // Only the key line is read here; the screen's reading logs a cut in it.
  FieldReader lines(menu->lines());
  std::string keys = NeededLine(call, lines, letter);
  UpperCase(keys);
  keys.resize(std::min(keys.size(), kCommandSlots));
  for (size_t slot = 1; slot <= keys.size(); ++slot) {
    call.commandKeys[slot] = static_cast<unsigned char>(keys[slot - 1]);
  }
}

void DrawMenu(Call& call, bool full, std::string_view letter, std::string_view mode) {
  call.screenMode = mode;
  if (full) {
    SendText(call.io, "\f");
    const std::unique_ptr<OperatorFile> menu = OpenMenu(call, letter);
    SendMenuScreen(call, menu->lines(), letter);
  }
  SendText(call.io, call.state.promptStart + call.menuPrompt + " ");
}

}  // namespace nelk

// The main command loop: the menu, the caller's answer, the nine commands.
#include "door/main_loop.h"

#include <array>
#include <new>
#include <optional>
#include <string>

#include "door/display_mode.h"
#include "door/exit_door.h"
#include "door/find_command.h"
#include "door/input_line.h"
#include "door/log.h"
#include "door/logoff.h"
#include "door/menu_file.h"
#include "door/open_by_name.h"
#include "door/result_list.h"
#include "door/screen_length.h"
#include "door/text_viewer.h"
#include "platform/host_error.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

bool InAnsiMode(const Call& call) { return call.state.displayMode == "ANS"; }

void LogoffCommand(Call& call) {
  Logoff(call, call.state.displayMode);
  if (InAnsiMode(call)) call.state.showMenu = false;
}

void ScreenLengthCommand(Call& call) {
  SetScreenLength(call);
  if (InAnsiMode(call)) call.state.showMenu = false;
}

void KeywordSearch(Call& call) { FindCommand(call, FindMode::kKeywordsOnly); }
void FullTextSearch(Call& call) { FindCommand(call, FindMode::kFullText); }

using Command = void (*)(Call&);

// The main commands by slot.
constexpr std::array<Command, 10> kCommands = {
    nullptr,              // slots count from 1
    KeywordSearch,        // 1 keyword search
    ListAllCommand,       // 2 list of all items
    OpenByNameCommand,    // 3 open an item by name
    ReadLastItem,         // 4 read the last item again
    LogoffCommand,        // 5 log off
    ShowHelp,             // 6 help
    ToggleDisplayMode,    // 7 ANSI or ASCII
    FullTextSearch,       // 8 full-text search
    ScreenLengthCommand,  // 9 screen length
};

void ReportError(Call& call, int number, const std::string& what) {
  WriteLog(call, "ERROR:  CODE=" + FormatNumber(number));
  LocalPrint(call.io, what);
}

// An error again before the caller answered anything since the last one
// would come back at every pass: the door ends rather than loop on it.
void EndIfErrorsWithoutInput(Call& call, std::optional<size_t>& answersAtLastError) {
  if (answersAtLastError == call.answersTaken) {
    WriteLog(call, "Program aborted: an error at every pass without input");
    ExitDoor(call, kExitFatal);
  }
  answersAtLastError = call.answersTaken;
}

}  // namespace

int CommandSlot(const CommandKeys& keys, std::string_view answer) {
  if (answer.empty() || answer == "\xff") return 0;  // the break mark matches no key
  const auto first = static_cast<unsigned char>(answer.front());
  for (size_t slot = 1; slot < keys.size(); ++slot) {
    if (keys[slot] == first) return static_cast<int>(slot);
  }
  return 0;
}

void MainLoopPass(Call& call) {
  CallState& state = call.state;
  DrawMenu(call, state.showMenu, state.setLetter, state.displayMode);
  const std::string answer = InputLine(call);
  state.showMenu = true;
  if (answer.empty()) return;
  const int slot = CommandSlot(call.commandKeys, answer);
  if (slot == 0) {
    if (InAnsiMode(call)) state.showMenu = false;
    return;
  }
  kCommands[static_cast<size_t>(slot)](call);
}

void MainLoop(Call& call) {
  std::optional<size_t> answersAtLastError;
  for (;;) {
    try {
      MainLoopPass(call);
      continue;
    } catch (const HostError& error) {
      ReportError(call, error.number(), error.what());
    } catch (const std::bad_alloc&) {
      ReportError(call, error_number::kOutOfMemory, "Out of memory");
    }
    EndIfErrorsWithoutInput(call, answersAtLastError);
  }
}

}  // namespace nelk

// Start-up: the command line and NELK turned into the call, the line opened, the driver checked.
#include "door/startup.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "door/colour_table.h"
#include "door/display_mode.h"
#include "door/exit_door.h"
#include "door/failure_report.h"
#include "door/item_index.h"
#include "door/log.h"
#include "door/menu_file.h"
#include "door/pause.h"
#include "door/prompt_table.h"
#include "door/screen_size.h"
#include "door/terminal_questions.h"
#include "door/watchdog.h"
#include "door/welcome_screens.h"
#include "platform/peer_address.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

// How long a client has to answer the telnet session's opening (-S).
constexpr double kTelnetSessionSeconds = 1.0;

constexpr std::string_view kHelpLines[] = {
    "-ANSI or -ANS or -1    Select ANSI screenmode",
    "-ASCII or -ASC or -0   Select ASCII screenmode",
    "-B<directory>          Searchpath file BASE.FIL",
    "-I                     Initiate fossildriver",
    "-K                     Keyboard (local) mode",
    "-L                     Set length of screen (10-99)",
    "-N<name>               Username",
    "-P<port#>              Select communication port",
    "-T or -R               Maximum logon time",
    "-C<charset>            Charset of the line: CP437, UTF8 or AUTO",
    "-W<minutes>            Maximum idle time",
    "-O<node#>              Node number in NELK.LOG",
    "-S                     Open the telnet session",
    "-LAUTO                 Ask the terminal for its screen size",
};

// The line the command line names: its last -P. A -P after a help switch is
// never acted on, but it still says the door's standard input and output may
// be a caller's line, so the help screen, which is for the sysop alone, goes
// to the sysop's console then, never to the line.
int PortOfSwitches(const std::vector<Switch>& switches) {
  int port = kLocalPort;
  for (const Switch& s : switches) {
    if (s.kind == SwitchKind::kPort) port = static_cast<int>(s.number);
  }
  return port;
}

// The node the command line names: its last -O. It is taken before any switch
// acts, so that the log lines of the switches before it name the node too.
std::optional<int> NodeOfSwitches(const std::vector<Switch>& switches) {
  std::optional<int> node;
  for (const Switch& s : switches) {
    if (s.kind == SwitchKind::kNode) node = static_cast<int>(s.number);
  }
  return node;
}

void OpenLineAndConsole(Call& call, const DoorHost& host, int port) {
  if (port != kLocalPort) {
    call.line = host.openLine(port);
    call.lineFd = call.line->PollFd();
    call.console = host.openSysopConsole(call.lineFd);
  } else {
    call.console = host.openLocalConsole();
  }
  call.io.line = call.line.get();
  call.io.console = call.console.get();
  call.io.clock = host.clock;
  call.io.afterOperation = [&call] { Checkpoint(call); };
}

void SetIndexDirectory(CallState& state, const std::string& argument) {
  std::string directory = TrimLeft(argument);
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  state.indexDirectory = directory;
  state.indexPath = directory + "BASE.FIL";
}

CharsetChoice CharsetOf(const std::string& name) {
  if (name == "UTF8") return CharsetChoice::kUtf8;
  if (name == "AUTO") return CharsetChoice::kAuto;
  return CharsetChoice::kCp437;
}

void CommandError(Call& call, const std::string& text) {
  const std::string message = "Command error: -" + text;
  LocalPrint(call.io, message);
  WriteLog(call, message);
}

void ApplySwitch(Call& call, const Switch& s) {
  CallState& state = call.state;
  switch (s.kind) {
    case SwitchKind::kAnsi: SetDisplayMode(call, "ANS"); break;
    case SwitchKind::kAscii: SetDisplayMode(call, "ASC"); break;
    case SwitchKind::kModeError:
      LocalPrint(call.io, "Command error -Axxxx");
      WriteLog(call, "ANSI/ASCII command error -Axxxx ( -" + s.text + ")");
      break;
    case SwitchKind::kIndexDirectory: SetIndexDirectory(state, s.argument); break;
    case SwitchKind::kCharset:
      state.charset = CharsetOf(s.argument);
      ApplyLineForm(call);
      break;
    case SwitchKind::kHelp:
      ShowHelpScreen(call.io);
      ExitDoor(call);
    case SwitchKind::kInitDriver: state.initDriver = true; break;
    case SwitchKind::kLocalMode: LocalPrint(call.io, "Local mode"); break;
    case SwitchKind::kScreenLength:
      state.screenLength = s.number < 10 ? kDefaultScreenLength : static_cast<int>(s.number);
      state.screenLengthFixed = true;
      state.askScreenSize = false;
      break;
    case SwitchKind::kScreenLengthAuto:
      state.screenLength = kDefaultScreenLength;
      state.screenLengthFixed = false;
      state.askScreenSize = true;
      break;
    case SwitchKind::kUserName: state.userName = s.argument; break;
    case SwitchKind::kPort: state.port = static_cast<int>(s.number); break;
    case SwitchKind::kTimeLimit: state.timeLeft = s.number; break;
    case SwitchKind::kIdleLimit: state.idleLimit = s.number; break;
    case SwitchKind::kNode: break;  // taken before the switches act: see ApplySwitches
    case SwitchKind::kTelnetSession: state.openSession = true; break;
    case SwitchKind::kCommandError: CommandError(call, s.text); break;
  }
}

// With -I the line must answer the driver's revision; otherwise the door says
// so, sounds a tone and ends after a pause (whose tick may end it first).
void CheckDriver(Call& call) {
  if (InitDriver(call.io) == kDriverRevision) return;
  LocalPrint(call.io, "NO FOSSIL DRIVER FOUND");
  WriteLog(call, "Program aborted: NO FOSSIL DRIVER FOUND");
  LocalTone(call.io);
  Pause(call, 3);
  ExitDoor(call, kExitFatal);
}

// A caller on a TCP socket: where the call comes from, which tells calls of
// one name apart in the log (every guest of a telnet service is GUEST).
void LogCallerAddress(Call& call) {
  if (const std::optional<PeerAddress> peer = TcpPeerOf(call.lineFd)) {
    WriteLog(call, "From: " + peer->address + " " + std::to_string(peer->port));
  }
}

// The loaders, in the order the caller meets them.
void LoadScreens(Call& call) {
  ShowLoading(call);
  LoadDirectoryList(call);
  ReadCallerFile(call);
  LogCallerAddress(call);
  LoadItemIndex(call);
  ShowLogo(call);
  const CallState& state = call.state;
  LoadCommandKeys(call, state.setLetter, state.displayMode);
  LoadPromptTable(call, state.setLetter, state.displayMode);
  if (state.displayMode == "ANS") LoadColourTable(call);
}

}  // namespace

void ShowHelpScreen(CallerIo& io) {
  LocalPrint(io, kSpacer);
  LocalPrint(io, "Switches:" + std::string(kLineEnd));
  for (const std::string_view line : kHelpLines) LocalPrint(io, line);
  LocalPrint(io, kSpacer);
}

void EnterHomeDirectory(Call& call, const char* nelkValue) {
  if (nelkValue == nullptr || *nelkValue == '\0') return;
  CallState& state = call.state;
  state.homeDirectory = TrimRight(GetCurrentDir(call.drives));
  state.homeDrive = "X:";
  GetDrive(call.drives, state.homeDrive);
  std::string value = nelkValue;
  if (value.size() >= 3 && value[2] == '\\') {
    SelectDrive(call.drives, value);
    value.erase(0, 2);
  }
  if (ChangeDir(call.drives, value) != 0) {
    // The door goes on where it is, where its files are likely missing: the
    // sysop learns why. The change failed in chdir(), which left its errno.
    const int err = errno;
    ReportFailure(call, AbsoluteHostPath(HostPath(call.drives, value)), std::strerror(err));
  }
}

void ApplySwitches(Call& call, const std::vector<Switch>& switches) {
  call.state.node = NodeOfSwitches(switches);
  for (const Switch& s : switches) ApplySwitch(call, s);
}

void StartUp(Call& call, const DoorHost& host, std::string_view commandLine,
             const char* nelkValue) {
  const std::vector<Switch> switches = ReadSwitches(commandLine);
  // Known before anything can be logged, so that every line of the call has it.
  call.state.node = NodeOfSwitches(switches);
  OpenLineAndConsole(call, host, PortOfSwitches(switches));
  ClearLocalScreen(call.io);
  EnterHomeDirectory(call, nelkValue);
  ApplySwitches(call, switches);
  call.io.port = call.state.port;
  if (call.state.port != kLocalPort) {
    StartWatchdog(call);
    if (call.state.initDriver) CheckDriver(call);
    SetFlowControl(call.io, true);
    // A door served straight from a socket opens the session as a BBS would,
    // before anything else goes to the caller.
    if (call.state.openSession && call.line != nullptr) {
      call.line->OpenTelnetSession(kTelnetSessionSeconds);
    }
    TakeReportedWindowSize(call);
    AskTerminal(call);
  }
  LoadScreens(call);
  call.state.showMenu = true;
}

}  // namespace nelk

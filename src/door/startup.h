// Start-up: the command line and NELK turned into the call, the line opened, the driver checked.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "door/call.h"
#include "door/switches.h"

namespace nelk {

/// Where start-up gets the call's clock, line and console: the real ones in
/// the program, scripted fakes in tests.
struct DoorHost {
  Clock* clock = nullptr;
  std::function<std::unique_ptr<Line>(int port)> openLine;
  std::function<std::unique_ptr<Console>()> openLocalConsole;
  /// The console beside a caller on a line (lineFd: the line's descriptor).
  std::function<std::unique_ptr<Console>(int lineFd)> openSysopConsole;
};

/// Runs the door's start-up for the command line (the text after the
/// program's name) and the value of NELK (null when not set): opens the line
/// and the console, clears the local screen, enters the home directory, acts
/// on the switches, starts the watchdog and checks the driver when a port is
/// given, then shows the welcome screens and loads the menu keys, prompt
/// lines and colours. Ends the door (DoorExit) for the help switch, a missing
/// driver and a missing or bad menu or prompt-line file.
void StartUp(Call& call, const DoorHost& host, std::string_view commandLine,
             const char* nelkValue);

/// Saves the starting drive and directory and moves to the home directory
/// named by NELK (nothing when it is empty or not set).
void EnterHomeDirectory(Call& call, const char* nelkValue);

/// Acts on the switches in order, after taking the node of the last -O (so
/// that every log line names it); a help switch ends the door before the
/// switches after it are read.
void ApplySwitches(Call& call, const std::vector<Switch>& switches);

/// The help screen, on the local screen only.
void ShowHelpScreen(CallerIo& io);

}  // namespace nelk

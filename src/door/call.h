// One call of the door: its state, its line and console, and the watchdog.
#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "door/call_state.h"
#include "door/item_index.h"
#include "door/viewer_words.h"
#include "platform/caller_io.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/line.h"

namespace nelk {

/// The prompt and message lines, prompt line 1 to 41 (entry 0 unused): the
/// forty every LINES file holds, and the viewer's notice that no hit follows.
using PromptTable = std::array<std::string, 42>;
/// The characters of the nine main commands, slot 1 to 9 (0: no key; entry 0 unused).
using CommandKeys = std::array<int, 10>;
/// The four colour sequences, colour 1 to 4 (entry 0 unused); empty in ASCII mode.
using ColourTable = std::array<std::string, 5>;

/// The one-second watchdog's own state.
struct Watchdog {
  bool running = false;
  bool inside = false;   // a tick is running: no second one starts
  double nextTick = 0;   // monotonic seconds
  double lastKey = 0;    // monotonic seconds of the caller's last key, or of the start
};

/// Everything of one call, passed by reference to the door's operations.
struct Call {
  CallState state;
  DosDrives drives;
  std::unique_ptr<Line> line;
  int lineFd = -1;  // the line's descriptor as opened (-1: none): standard error stays off it
  std::unique_ptr<Console> console;
  CallerIo io;
  Watchdog watchdog;
  PromptTable prompts;
  CommandKeys commandKeys{};
  ColourTable colours;
  std::string menuPrompt;  // the menu file's last line, from the last full display
  std::string screenMode;  // "ANS" or "ASC": the mode of the screen file opened last
  DirectoryList directories;
  ItemIndex index;
  std::vector<size_t> hits;   // record numbers of the latest search or list, ascending
  size_t lastItemRecord = 0;  // the record the viewer opened last; 0: none
  ViewerWords viewerWords;    // the words of the latest search, or typed at the viewer's prompt
  size_t answersTaken = 0;    // answers InputLine has returned, to tell passes without input
  size_t answerColumns = 0;   // columns the echo of the last answer takes on the screen
  bool keepTypedAhead = false;  // a key ended the last pause: the next answer begins with it
  std::set<std::string> loggedOnce;  // the texts WriteLogOnce has written in this call
  bool logWarningShown = false;  // the sysop was told once that NELK.LOG fails
};

}  // namespace nelk

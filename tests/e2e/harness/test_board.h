// A small whole board for end-to-end tests: operator files, DIR.FIL, items and BASE.FIL.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_process.h"
#include "support/scratch_dir.h"

namespace nelk {

/// The lines joined as a text file: each followed by CR LF.
std::string CrLfLines(const std::vector<std::string>& lines);

/// One BASE.FIL record: key, keywords and title blank-padded (or cut) to
/// 13, 60 and 70 bytes.
std::string IndexRecordBytes(std::string_view key, std::string_view keywords,
                             std::string_view title);

/// One item of the board: its file name, the keywords and title its record
/// holds, and the whole file (keyword line, title line, text).
struct BoardItem {
  std::string name;
  std::string keywords;
  std::string title;
  std::string file;
};

/// An ordinary item file: the keyword line, the title line, then the text.
BoardItem PlainItem(std::string name, std::string keywords, std::string title,
                    const std::vector<std::string>& text);

/// An ordinary item whose text is the lines "row 1" to "row n", one row of
/// the screen each.
BoardItem RowsItem(std::string name, std::string keywords, std::string title, int rows);

/// Items ITEM1.TXT to ITEMn.TXT: keywords COMMON, titles titlePrefix and the
/// number, three text lines each "item i line k"; item 3 has a fourth line
/// "Feed the sourdough starter daily".
std::vector<BoardItem> NumberedItems(int count, const std::string& titlePrefix = "Title ");

/// Texts of the board that tests wait for or write again.
namespace board {
/// Prompt lines 16 and 15 as the viewer sends them: an item or help file
/// that is not there.
inline constexpr std::string_view kMissingFile = "\n\rNo such file\n\r\n\rTell the sysop\n\r";
/// The menu keys: keyword search, list all, open by name, read last,
/// log off, help, ANSI/ASCII, full text, screen length.
inline constexpr std::string_view kMenuKeys = "KLORGHAFS";
/// The caller file's name.
inline constexpr std::string_view kCallerName = "ANNA";
/// The description of DIR.FIL's one directory, D:\ITEMS (the board's items/).
inline constexpr std::string_view kItemsDescription = "The test items";
}  // namespace board

/// The forty prompt lines of the board, with the given lines replaced.
std::vector<std::string> BoardPromptLines(
    const std::vector<std::pair<int, std::string>>& changes = {});

/// Writes every operator file into the directory: LOGO.ANS/.ASC (keys 12,
/// question "Set?"), MENU_A.ANS/.ASC (keys KLORGHAFS, prompt "Choice?"),
/// LINES_A.FIL, COLOR.FIL, EXIT.ANS/.ASC ("Bye"), the caller file BBS.ANS
/// ("ANNA,Town"), HELP_A.TXT and AREAS_A.TXT ("The areas").
void WriteOperatorFiles(const ScratchDir& dir);

/// Writes the item files into items/ of the directory and returns their
/// BASE.FIL: one record per item, keys with directory letter B.
std::string WriteItems(const ScratchDir& dir, const std::vector<BoardItem>& items,
                       const std::string& subdirectory = "items");

/// The whole board: the operator files, DIR.FIL naming D:\ITEMS, the items
/// and BASE.FIL.
void WriteBoard(const ScratchDir& dir, const std::vector<BoardItem>& items);

/// How to start the door on the board: its home and drive D are the
/// directory.
DoorOptions BoardDoor(const ScratchDir& dir, LineKind line, std::vector<std::string> args);

/// How to run the builder on the board: in the directory, drive D the
/// directory, its screen a pipe.
DoorOptions BoardBuilder(const ScratchDir& dir);

/// A prompt to wait for and the keys that answer it (none when empty).
struct Step {
  std::string prompt;
  std::string keys;
};
using Script = std::vector<Step>;

/// The scripts joined in order.
Script Join(const std::vector<Script>& parts);

/// Answers each prompt in turn on the side; fails at the first prompt that
/// does not come within the bound.
::testing::AssertionResult Converse(DoorProcess& door, Side side, const Script& script,
                                    std::chrono::milliseconds bound = std::chrono::seconds(15));

/// Failure when the program's diagnostics hold a sanitizer's report.
::testing::AssertionResult NoSanitizerReport(const DoorProcess& door);

/// The texts of NELK.LOG in the directory (none without a log); a line of
/// the wrong form is added as a text beginning "BAD LOG: ".
std::vector<std::string> DoorLogTexts(const std::string& directory);

/// The door's caller address in the log texts of its call: after the first
/// "Online: " text, with the same node tag, "From: 127.0.0.1 <port>" with
/// the port the door sees its caller at when its line is a TCP socket, which
/// is taken out so that the rest compares as on any other line; no "From: "
/// text there on any other line. Fails when that does not hold.
::testing::AssertionResult TakeCallerAddress(std::vector<std::string>& log,
                                             const DoorProcess& door);

}  // namespace nelk

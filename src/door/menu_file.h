// The main menu file: the nine command keys, the menu screen and its prompt.
#pragma once

#include <string_view>

#include "door/call.h"
#include "shared/line_reader.h"

namespace nelk {

/// Reads the key line of MENU_<letter>.<mode> into the command keys: its
/// first nine characters in capitals; slots beyond a shorter line keep their
/// keys. A missing .ANS file falls back to the .ASC one; a menu that cannot
/// be read ends the door.
void LoadCommandKeys(Call& call, std::string_view letter, std::string_view mode);

/// Sends the main menu: with full, a form feed, the menu screen and the
/// prompt (the file's last line, kept for later); otherwise the kept prompt
/// alone. Falls back and ends the door as LoadCommandKeys does.
void DrawMenu(Call& call, bool full, std::string_view letter, std::string_view mode);

/// Sends the screen of a menu file open at its start: the key line passed,
/// every later line but the last followed by LF CR; the last line becomes the
/// menu prompt. A read that fails, or a file without a screen line, ends the
/// door as a bad menu file.
void SendMenuScreen(Call& call, LineReader& lines, std::string_view letter);

}  // namespace nelk

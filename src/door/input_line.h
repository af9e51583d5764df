// The caller's answers: one typed line, and the stop keys of long outputs.
#pragma once

#include <string>
#include <string_view>

#include "door/call.h"

namespace nelk {

/// The answer InputLine gives when the caller broke off with ^C or ^K.
inline constexpr std::string_view kBreakMark = "\xff";
/// The longest answer: the input ends by itself at its 71st byte.
inline constexpr size_t kMaxAnswer = 71;

/// What InputLine does with the page keys (cursor Down and Up, Page Down and
/// Page Up), which are never echoed nor kept in an answer.
enum class PageKeys : unsigned char {
  kIgnored,   // they do nothing
  kAnswered,  // on an empty answer they are the answer: kNextPageMark, kPreviousPageMark
};
/// The answers of the page keys where they are answers: Down or Page Down is
/// the next page, Up or Page Up the previous one. No typed line equals them.
inline constexpr std::string_view kNextPageMark = "\xff\x01";
inline constexpr std::string_view kPreviousPageMark = "\xff\x02";

/// Reads one line from the caller or the local keyboard, with echo and
/// backspace; what was typed before it started is thrown away. The answer
/// comes without leading blanks and with a to z in capitals; kBreakMark after
/// ^C or ^K on the line. Blocks (never spins) while no key comes.
std::string InputLine(Call& call, PageKeys pageKeys = PageKeys::kIgnored);

/// Erases the echo of the last answer InputLine read from the caller's screen
/// (and the local one): the cursor goes back over it, blanks it and returns.
/// For a question asked again on the same line without its prompt.
void EraseAnswer(Call& call);

/// True when a stop key (^C, ^K, ^X, ESC) was waiting. Never waits; a key that
/// is not a stop key is taken and lost.
bool CheckAbortKey(Call& call);

/// True when the next key waiting is a stop key, which is taken; any other key
/// stays for the next answer. Never waits.
bool TakeStopKey(Call& call);

}  // namespace nelk

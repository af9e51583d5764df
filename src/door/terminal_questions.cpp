// Asking a caller's terminal at start-up: does it speak UTF-8 (-CAUTO), how large is its screen (-LAUTO).
#include "door/terminal_questions.h"

#include <string>
#include <string_view>
#include <vector>

#include "door/display_mode.h"
#include "door/log.h"
#include "door/screen_size.h"

namespace nelk {
namespace {

// Back to the line's start, U+2500 in UTF-8 (three bytes), and the request
// for the cursor's position: a UTF-8 terminal is then at column 2, a CP437
// one, which shows three characters, at column 4.
constexpr std::string_view kCharsetQuestion = "\r\xe2\x94\x80\x1b[6n";
constexpr int kUtf8Column = 2;
// Blanks over whatever the charset question left, back at the line's start.
constexpr std::string_view kBlankCharsetQuestion = "\r   \r";
// The cursor saved, moved as far as the screen lets it, its position asked
// for, and put back: nothing shows.
constexpr std::string_view kSizeQuestion = "\x1b" "7\x1b[999;999H\x1b[6n\x1b" "8";

void TakeCharset(Call& call, std::optional<CursorPosition> report) {
  const bool utf8 = report && report->column == kUtf8Column;
  call.state.charset = utf8 ? CharsetChoice::kUtf8 : CharsetChoice::kCp437;
  WriteLog(call, utf8 ? "Charset: UTF-8" : "Charset: CP437");
  ApplyLineForm(call);
}

void TakeScreenSize(Call& call, std::optional<CursorPosition> report) {
  CallState& state = call.state;
  TakeScreenCorner(state, report);
  WriteLog(call, "Screen: " + std::to_string(state.screenLength) + " rows, " +
                     std::to_string(state.screenWidth) + " columns");
}

// The next report in order, or nothing when the terminal gave no more.
std::optional<CursorPosition> Next(const std::vector<CursorPosition>& reports, size_t& taken) {
  if (taken >= reports.size()) return std::nullopt;
  return reports[taken++];
}

}  // namespace

void AskTerminal(Call& call) {
  const bool charset = call.state.charset == CharsetChoice::kAuto;
  const bool size = ScreenSizeToBeAsked(call);
  if (call.state.port == kLocalPort || (!charset && !size)) return;
  std::string questions;
  if (charset) questions += kCharsetQuestion;
  if (size) questions += kSizeQuestion;
  const size_t count = (charset ? 1 : 0) + (size ? 1 : 0);
  const std::vector<CursorPosition> reports =
      AskCursorReports(call.io, questions, count, kTerminalAnswerSeconds);
  size_t taken = 0;
  if (charset) {
    if (call.line != nullptr) call.line->Send(kBlankCharsetQuestion);
    TakeCharset(call, Next(reports, taken));
  }
  if (size) TakeScreenSize(call, Next(reports, taken));
}

}  // namespace nelk

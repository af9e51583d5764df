// Asking a caller's terminal whether it speaks UTF-8 (-CAUTO).
#include "door/charset_question.h"

#include <optional>
#include <string_view>

#include "door/display_mode.h"
#include "door/log.h"

namespace nelk {
namespace {

// Back to the line's start, U+2500 in UTF-8 (three bytes), and the request
// for the cursor's position: a UTF-8 terminal is then at column 2, a CP437
// one, which shows three characters, at column 4.
constexpr std::string_view kQuestion = "\r\xe2\x94\x80\x1b[6n";
constexpr int kUtf8Column = 2;
// Blanks over whatever the question left, back at the line's start.
constexpr std::string_view kBlankQuestion = "\r   \r";

}  // namespace

void SettleCharset(Call& call) {
  CallState& state = call.state;
  if (state.charset != CharsetChoice::kAuto || state.port == kLocalPort) return;
  const std::optional<int> column = AskCursorColumn(call.io, kQuestion, kCharsetAnswerSeconds);
  if (call.line != nullptr) call.line->Send(kBlankQuestion);
  const bool utf8 = column == kUtf8Column;
  state.charset = utf8 ? CharsetChoice::kUtf8 : CharsetChoice::kCp437;
  WriteLog(call, utf8 ? "Charset: UTF-8" : "Charset: CP437");
  ApplyLineForm(call);
}

}  // namespace nelk

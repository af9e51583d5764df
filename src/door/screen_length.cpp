// The screen-length command: how many lines the caller's screen has.
#include "door/screen_length.h"

#include "door/input_line.h"
#include "shared/bytes.h"

namespace nelk {

void SetScreenLength(Call& call) {
  double n = 1;
  while (n < 10 && n != 0) {
    SendText(call.io, call.state.promptStart + call.prompts[36] + " ");
    const std::string answer = InputLine(call);
    if (answer.size() < 3) n = RoundHalfEven(ReadNumber(answer));
  }
  if (n == 0) return;
  call.state.screenLength = static_cast<int>(n);
  call.state.screenLengthFixed = true;  // the caller's choice outlasts window-size reports
}

}  // namespace nelk

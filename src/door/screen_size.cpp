// Which screen size counts: -L, the telnet client's window-size reports, the terminal's answer.
#include "door/screen_size.h"

namespace nelk {
namespace {

std::optional<WindowSize> ReportedSize(const Call& call) {
  if (!call.state.openSession || call.line == nullptr) return std::nullopt;
  return call.line->ReportedWindowSize();
}

}  // namespace

void TakeReportedWindowSize(Call& call) {
  const std::optional<WindowSize> size = ReportedSize(call);
  if (!size) return;
  CallState& state = call.state;
  state.screenWidth = size->width;
  if (!state.screenLengthFixed) state.screenLength = size->height;
}

bool ScreenSizeToBeAsked(const Call& call) {
  return call.state.askScreenSize && !ReportedSize(call).has_value();
}

void TakeScreenCorner(CallState& state, std::optional<CursorPosition> corner) {
  // A row that is not believable says the cursor never reached the corner
  // (1;1 from a terminal that ignores the move): its column is no width then.
  if (!corner || !PlausibleHeight(corner->row)) return;
  state.screenLength = corner->row;
  if (PlausibleWidth(corner->column)) state.screenWidth = corner->column;
}

}  // namespace nelk

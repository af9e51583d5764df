// A scripted caller's line for in-process tests.
#include "fakes/fake_line.h"

#include <algorithm>
#include <utility>

namespace nelk::testing {

// Plays the caller from a script that falls due as the clock moves. The input methods first run
// Arrive, which brings due bytes into received_ and notes breaks, so they agree on what has come.
// Cursor answers and window sizes are scripted apart from those bytes.
FakeLine::FakeLine(FakeClock& clock) : input_(clock), clock_(clock) {}

void FakeLine::Type(std::string_view bytes, double after) { input_.Type(bytes, after); }

void FakeLine::TypeAnswers(const std::vector<std::string>& answers, double step) {
  double after = step;
  for (const std::string& answer : answers) {
    Type(answer + "\r", after);
    after += step;
  }
}

void FakeLine::DropCarrierAfter(double after) { input_.EndAfter(after); }

void FakeLine::Arrive() {
  // Searching only the new bytes keeps a break already taken from being seen again while its byte
  // is still unread.
  const size_t from = received_.size();
  input_.Arrive(received_);
  if (received_.find_first_of(kBreakBytes, from) != std::string::npos) breakSeen_ = true;
}

size_t FakeLine::Send(std::string_view bytes) {
  if (!Carrier()) return 0;
  size_t taken = bytes.size();
  // With failAt_ 10 and 8 bytes sent, a send of 5 takes 2, and the next takes 0. ClearSent leaves
  // sentTotal_ alone, so the failure point stays put.
  if (failAt_) taken = *failAt_ > sentTotal_ ? std::min(taken, *failAt_ - sentTotal_) : 0;
  sent_.append(bytes.substr(0, taken));
  sentTotal_ += taken;
  unflushed_ += taken;
  return taken;
}

bool FakeLine::ByteWaiting() {
  Arrive();
  return !received_.empty();
}

int FakeLine::Receive() {
  Arrive();
  return TakeFirstByte(received_);
}

bool FakeLine::Carrier() { return !input_.Ended(); }

bool FakeLine::TakeBreak() {
  Arrive();
  const bool seen = breakSeen_;
  breakSeen_ = false;
  return seen;
}

std::vector<CursorPosition> FakeLine::AwaitCursorReports(size_t count, double seconds) {
  ++cursorQuestions_;
  // One wait uses up the whole script: answers beyond count are dropped.
  std::vector<CursorPosition> reports = std::exchange(cursorReports_, {});
  if (reports.size() < count) clock_.Advance(seconds);
  if (reports.size() > count) reports.resize(count);
  return reports;
}

void FakeLine::ReportWindowSize(WindowSize size, double after) {
  sizeReports_.push_back({clock_.Monotonic() + after, size});
}

std::optional<WindowSize> FakeLine::ReportedWindowSize() const {
  std::optional<WindowSize> last;
  for (const SizeReport& report : sizeReports_) {
    // The last due entry wins, so reports must be scripted in time order.
    if (report.at <= clock_.Monotonic()) last = report.size;
  }
  return last;
}

void FakeLine::PurgeInput() {
  // Bytes already due must arrive first, or they would turn up after the purge.
  Arrive();
  received_.clear();
  breakSeen_ = false;
  ++purges_;
}

}  // namespace nelk::testing

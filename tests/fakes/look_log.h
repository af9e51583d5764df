// A caller's line that marks every look for a key in what was sent, and answers one look with a stop key.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line.h"

namespace nelk::testing {

/// Wraps a line: what is sent is cut where a key was looked for (each
/// Receive), and the look numbered stopAt (from 1; 0: none) finds ^X, a stop
/// key (an ESC would wait a moment for the rest of a sequence, and a fake
/// clock does not move while output is drawn).
class LookLog final : public Line {
 public:
  LookLog(std::unique_ptr<Line> line, int stopAt) : line_(std::move(line)), stopAt_(stopAt) {}

  size_t Send(std::string_view bytes) override;
  int Receive() override;
  bool Flush() override { return line_->Flush(); }
  bool ByteWaiting() override { return line_->ByteWaiting(); }
  bool Carrier() override { return line_->Carrier(); }
  bool TakeBreak() override { return line_->TakeBreak(); }
  void PurgeInput() override { line_->PurgeInput(); }
  void PurgeOutput() override { line_->PurgeOutput(); }
  int InitDriver() override { return line_->InitDriver(); }
  void DeinitDriver() override { line_->DeinitDriver(); }
  void SetFlowControl(bool on) override { line_->SetFlowControl(on); }
  int PollFd() const override { return line_->PollFd(); }
  void SetOutputForm(const LineOutputForm& form) override { line_->SetOutputForm(form); }
  std::vector<CursorPosition> AwaitCursorReports(size_t count, double seconds) override {
    return line_->AwaitCursorReports(count, seconds);
  }
  void OpenTelnetSession(double seconds) override { line_->OpenTelnetSession(seconds); }

  /// What was sent between the looks: before the first, between each two, after the last.
  const std::vector<std::string>& betweenLooks() const { return betweenLooks_; }
  /// How many texts were sent.
  int texts() const { return texts_; }

 private:
  std::unique_ptr<Line> line_;
  const int stopAt_;
  int looks_ = 0;
  int texts_ = 0;
  std::vector<std::string> betweenLooks_{1};
};

}  // namespace nelk::testing

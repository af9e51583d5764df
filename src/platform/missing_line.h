// The line of a port that has no usable descriptor.
#pragma once

#include "platform/line.h"

namespace nelk {

/// A line with nothing behind it: InitDriver answers 0, Carrier false, Send
/// takes no byte, Receive gives -1 and there is no descriptor to wait on.
class MissingLine final : public Line {
 public:
  size_t Send(std::string_view) override { return 0; }
  bool Flush() override { return false; }
  bool ByteWaiting() override { return false; }
  int Receive() override { return -1; }
  bool Carrier() override { return false; }
  bool TakeBreak() override { return false; }
  void PurgeInput() override {}
  void PurgeOutput() override {}
  int InitDriver() override { return 0; }
  void DeinitDriver() override {}
  void SetFlowControl(bool) override {}
  int PollFd() const override { return -1; }
  void SetOutputForm(const LineOutputForm&) override {}
  std::vector<CursorPosition> AwaitCursorReports(size_t, double) override { return {}; }
  void OpenTelnetSession(double) override {}
};

}  // namespace nelk

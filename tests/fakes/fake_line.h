// A scripted caller's line for in-process tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/scripted_bytes.h"
#include "platform/line.h"

namespace nelk::testing {

/// A caller's line whose received bytes arrive at scripted times and whose
/// sent bytes are recorded. The carrier can drop at a scripted time, and
/// transmitting can fail from a given byte on.
class FakeLine final : public Line {
 public:
  explicit FakeLine(FakeClock& clock);

  /// Bytes from the caller, arriving `at` seconds after the clock's start time
  /// now (0: at once).
  void Type(std::string_view bytes, double after = 0);
  /// Answers typed one after another, each ended by Enter, `step` seconds
  /// apart from `step` seconds from now (after the prompt that reads them).
  void TypeAnswers(const std::vector<std::string>& answers, double step = 0.2);
  /// The caller hangs up after the given seconds from now.
  void DropCarrierAfter(double after);
  /// Sending fails from the n-th byte (counted from 0 over the whole call).
  void FailSendAt(size_t n) { failAt_ = n; }
  void SetRevision(int revision) { revision_ = revision; }
  /// The terminal's answers to the next cursor-position requests, in order:
  /// a wait for more than these lasts its whole time.
  void AnswerCursorReports(std::vector<CursorPosition> reports) { cursorReports_ = reports; }
  /// The client reports its window size (NAWS) `after` seconds from now;
  /// the report counts from then on. It wakes no wait.
  void ReportWindowSize(WindowSize size, double after = 0);

  const std::string& sent() const { return sent_; }
  const LineOutputForm& form() const { return form_; }
  int cursorQuestions() const { return cursorQuestions_; }
  void ClearSent() { sent_.clear(); }
  bool flowControl() const { return flowControl_; }
  int purges() const { return purges_; }
  /// How often the door asked for the queued output to be written out.
  int flushes() const { return flushes_; }
  bool deinitialised() const { return deinitialised_; }

  size_t Send(std::string_view bytes) override;
  bool Flush() override {
    ++flushes_;
    return true;
  }
  bool ByteWaiting() override;
  int Receive() override;
  bool Carrier() override;
  bool TakeBreak() override;
  void PurgeInput() override;
  void PurgeOutput() override { unflushed_ = 0; }
  int InitDriver() override { return revision_; }
  void DeinitDriver() override { deinitialised_ = true; }
  void SetFlowControl(bool on) override { flowControl_ = on; }
  int PollFd() const override { return -1; }
  void SetOutputForm(const LineOutputForm& form) override { form_ = form; }
  std::vector<CursorPosition> AwaitCursorReports(size_t count, double seconds) override;
  void OpenTelnetSession(double) override { ++sessionsOpened_; }
  std::optional<WindowSize> ReportedWindowSize() const override;
  int sessionsOpened() const { return sessionsOpened_; }
  /// The end of a call's wait for its last bytes to be taken, as asked, and
  /// how many bytes had been sent by then: the fake's terminal takes them at
  /// once.
  struct OutputWait {
    double seconds;
    bool askTerminal;
    size_t sentBefore;
  };
  void AwaitOutputTaken(double seconds, bool askTerminal) override {
    outputWaits_.push_back({seconds, askTerminal, sent_.size()});
  }
  const std::vector<OutputWait>& outputWaits() const { return outputWaits_; }

 private:
  // Bytes that interrupt the door when they arrive: ^C and ^K.
  static constexpr std::string_view kBreakBytes = "\x03\x0b";
  void Arrive();

  ScriptedBytes input_;  // the end is the carrier dropping
  std::string received_;
  std::optional<size_t> failAt_;
  std::string sent_;
  size_t unflushed_ = 0;
  size_t sentTotal_ = 0;
  bool breakSeen_ = false;
  bool flowControl_ = false;
  bool deinitialised_ = false;
  int revision_ = kDriverRevision;
  LineOutputForm form_;
  std::vector<CursorPosition> cursorReports_;
  struct SizeReport {
    double at;  // monotonic seconds
    WindowSize size;
  };
  std::vector<SizeReport> sizeReports_;  // in order of time
  int cursorQuestions_ = 0;
  int sessionsOpened_ = 0;
  std::vector<OutputWait> outputWaits_;
  FakeClock& clock_;
  int purges_ = 0;
  int flushes_ = 0;
};

}  // namespace nelk::testing

// The caller's answers: one typed line, and the stop keys of long outputs.
#include "door/input_line.h"

#include "door/wait.h"
#include "door/watchdog.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

constexpr int kBackspace = 8;
constexpr int kDelete = 127;
constexpr int kEnter = 13;
// Ports from here up (local mode included) have no break watching.
constexpr int kFirstPortWithoutBreak = 250;

bool WatchesBreak(const CallState& state) {
  return state.port >= 0 && state.port < kFirstPortWithoutBreak;
}

// Backspace arrives as BS or, from most terminals of today, as DEL.
bool Erases(int key) { return key == kBackspace || key == kDelete; }
// The typed bytes an answer keeps: the ones ReadKeyEcho echoes.
bool Kept(int key) { return key >= 32 && key <= 255 && key != kDelete; }

// The answer a page key gives where page keys are answers; empty for any other key.
std::string_view PageKeyAnswer(int key) {
  switch (key) {
    case kKeyDown:
    case kKeyPageDown: return kNextPageMark;
    case kKeyUp:
    case kKeyPageUp: return kPreviousPageMark;
    default: return {};
  }
}

bool IsStopKey(int key) { return key == 3 || key == 11 || key == 24 || key == 27; }

}  // namespace

std::string InputLine(Call& call, PageKeys pageKeys) {
  // What was typed before the prompt is thrown away, unless it ended a pause
  // just before: then it begins the answer.
  if (!call.keepTypedAhead) {
    PurgeInput(call.io);
    FlushKeyboard(call.io);
  }
  call.keepTypedAhead = false;
  std::string answer;
  std::string_view pageAnswer;
  int key = 0;
  while (key != kEnter && answer.size() < kMaxAnswer) {
    key = ReadKeyEcho(call.io);
    if (key != 0) NoteKey(call);
    if (Erases(key)) {
      if (!answer.empty()) {
        SendText(call.io, "\b \b");
        answer.pop_back();
      }
    } else if (Kept(key)) {
      answer.push_back(static_cast<char>(key));
    } else if (pageKeys == PageKeys::kAnswered && answer.empty()) {
      pageAnswer = PageKeyAnswer(key);
      if (!pageAnswer.empty()) key = kEnter;
    }
    if (WatchesBreak(call.state) && CheckBreak(call.io) == 1) {
      call.answerColumns = answer.size();
      answer = kBreakMark;
      pageAnswer = {};
      key = kEnter;
    } else {
      call.answerColumns = answer.size();  // every kept byte was echoed in one column
    }
    if (key == 0) WaitForKey(call);
  }
  ++call.answersTaken;
  if (!pageAnswer.empty()) return std::string(pageAnswer);
  if (!answer.empty() && answer != kBreakMark) {
    answer = TrimLeft(answer);
    UpperCase(answer);
  }
  return answer;
}

bool CheckAbortKey(Call& call) {
  const int key = ReadKey(call.io);
  if (key != 0) NoteKey(call);
  return IsStopKey(key);
}

bool TakeStopKey(Call& call) {
  if (!IsStopKey(PeekKey(call.io))) return false;
  ReadKey(call.io);
  NoteKey(call);
  return true;
}

void EraseAnswer(Call& call) {
  const size_t n = call.answerColumns;
  call.answerColumns = 0;
  if (n == 0) return;
  SendText(call.io, std::string(n, '\b') + std::string(n, ' ') + std::string(n, '\b'));
}

}  // namespace nelk

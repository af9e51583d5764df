// The caller's answers: one typed line, and the stop keys of long outputs.
#include "door/input_line.h"

#include "door/wait.h"
#include "door/watchdog.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
// Ports from here up (local mode included) have no break watching.
constexpr int kFirstPortWithoutBreak = 250;

bool WatchesBreak(const CallState& state) {
  return state.port >= 0 && state.port < kFirstPortWithoutBreak;
}

}  // namespace

std::string InputLine(Call& call, PageKeys pageKeys) {
  (void)pageKeys;
  std::string answer;
  int key = 0;
  PurgeInput(call.io);
  FlushKeyboard(call.io);
  while (key != kEnter && answer.size() < kMaxAnswer) {
    key = ReadKeyEcho(call.io);
    if (key != 0) NoteKey(call);
    if (key == kBackspace && !answer.empty()) {
      SendText(call.io, "\b \b");
      answer.pop_back();
    } else if (key >= 32) {
      answer.push_back(static_cast<char>(key));
    }
    if (WatchesBreak(call.state) && CheckBreak(call.io) == 1) {
      answer = kBreakMark;
      key = kEnter;
    }
    if (key == 0) WaitForKey(call);
  }
  if (!answer.empty()) {
    answer = TrimLeft(answer);
    UpperCase(answer);
  }
  ++call.answersTaken;
  return answer;
}

void EraseAnswer(Call& call) {
  const size_t n = call.answerColumns;
  call.answerColumns = 0;
  if (n == 0) return;
  SendText(call.io, std::string(n, '\b') + std::string(n, ' ') + std::string(n, '\b'));
}

bool CheckAbortKey(Call& call) {
  const int key = ReadKey(call.io);
  if (key != 0) NoteKey(call);
  return key == 3 || key == 11 || key == 24 || key == 27;
}

}  // namespace nelk

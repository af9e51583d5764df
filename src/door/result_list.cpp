// Result lists: the hits question, the list page by page, and the list of all items.
#include "door/result_list.h"

#include <string>

#include "door/input_line.h"
#include "door/list_page.h"
#include "door/logoff.h"
#include "door/prompt_table.h"
#include "door/text_viewer.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

constexpr size_t kHeadingWidth = 65;

// The five keys of prompt line 10.
struct ListKeys {
  std::string next, previous, leave, logoff, jump;
};

ListKeys KeysOf(const std::string& line) {
  return {KeyOf(line, 1), KeyOf(line, 2), KeyOf(line, 3), KeyOf(line, 4), KeyOf(line, 5)};
}

// A list key, or a page key (Down, Page Down, Up, Page Up), which pages as
// the next-page and previous-page keys do.
bool IsKey(const ListKeys& keys, const std::string& answer) {
  return answer == keys.next || answer == keys.previous || answer == keys.leave ||
         answer == keys.logoff || answer == keys.jump || answer == kNextPageMark ||
         answer == kPreviousPageMark;
}

// One showing of a list, from the first page on.
struct ListState {
  // Position in the hit list, counted from 1, at which the page on the screen begins.
  long long first = 1;
  bool pageRedraw = true;
};

std::string Count(size_t n) { return FormatNumber(static_cast<long long>(n)); }

// Draws the page that begins at state.first; returns its last position.
long long DrawPage(Call& call, std::string_view heading, const ListPaging& paging,
                   long long first) {
  // A heading of 20 bytes gets 45 blanks. The test comes before the subtraction because the sizes
  // are unsigned: a heading over 65 would otherwise wrap round to a huge gap.
  const std::string gap(heading.size() < kHeadingWidth ? kHeadingWidth - heading.size() : 0, ' ');
  SendText(call.io, "\f" + call.colours[1] + std::string(heading) + Count(call.hits.size()) +
                        gap + std::string(kProgramName) + std::string(kLineEnd) +
                        std::string(kLineEnd));
  const long long last = PageLast(paging, first);
  bool stopped = false;
  // Positions run from 1 but the hits are stored from 0, hence k - 1 below. An abort key stops the
  // drawing after the current title.
  for (long long k = first; k <= last && !stopped; ++k) {
    const IndexRecord record = ReadIndexRecord(call, call.hits[static_cast<size_t>(k - 1)]);
    SendText(call.io, call.colours[3] + FormatNumber(k) + ". " + call.colours[4] +
                          TrimRight(record.title) + std::string(kLineEnd));
    stopped = CheckAbortKey(call);
  }
  SendText(call.io, call.colours[1]);
  // The closing text appears only when the list's last item was reached without an abort on this
  // page.
  if (last == paging.hitCount && !stopped) {
    SendText(call.io, std::string(kLineEnd) + call.prompts[11] + std::string(kLineEnd));
  }
  // An aborted page still reports its full extent, so the next-page key goes on after it and not
  // after the last title drawn.
  return last;
}

// Sends the prompt of the given line and reads the answer.
std::string Ask(Call& call, size_t line, PageKeys pageKeys = PageKeys::kIgnored) {
  SendText(call.io, call.state.promptStart + call.colours[1] + call.prompts[line] + " ");
  return InputLine(call, pageKeys);
}

// The list prompt: a key, an empty answer, or a position of the list.
std::string ListAnswer(Call& call, const ListKeys& keys, double& number) {
  for (;;) {
    const std::string answer = Ask(call, 9, PageKeys::kAnswered);
    const double raw = ReadNumber(answer);
    number = RoundHalfEven(raw);
    if (number < 1) number = 0;
    if (raw > static_cast<double>(call.hits.size())) {
      SendText(call.io, "\a");
      continue;
    }
    if (number == 0 && !answer.empty() && !IsKey(keys, answer)) continue;
    return answer;
  }
}

// Keeps the page on the screen for the next prompt in ANS mode: the cursor goes up one line to
// make up for the line end ResultList sends before it asks. In other modes pageRedraw stays true
// and the page is drawn anew.
void CursorBackUp(Call& call, std::string_view mode, ListState& state) {
  if (mode != "ANS") return;
  state.pageRedraw = false;
  SendText(call.io, "\x1b[A");
}

// The go-to-number key: a position from 1 to the count becomes the first.
void JumpToNumber(Call& call, std::string_view mode, ListState& state) {
  double number = 0;
  // Here the rounded number is tested, so with 10 hits 10.4 is taken as 10, while 11 asks again.
  do {
    number = RoundHalfEven(ReadNumber(Ask(call, 39)));
  } while (number > static_cast<double>(call.hits.size()));
  if (number >= 1) {
    // A page may begin at any position: 7 makes item 7 the first title, wherever the earlier pages
    // began.
    state.first = static_cast<long long>(number);
  } else {
    CursorBackUp(call, mode, state);
  }
  SendText(call.io, call.state.promptStart);
}

}  // namespace

void HitsQuestion(Call& call, bool& showAreaList) {
  const std::string& keys = call.prompts[4];
  SendText(call.io, call.state.promptStart + call.colours[1] + Count(call.hits.size()) + " " +
                        call.prompts[3] + " ");
  std::string answer = InputLine(call);
  while (!answer.empty() && answer != KeyOf(keys, 1) && answer != KeyOf(keys, 2)) {
    // The question stays on its line: the refused answer goes before the next one.
    EraseAnswer(call);
    answer = InputLine(call);
  }
  if (answer.empty() || answer == KeyOf(keys, 1)) {
    ResultList(call, call.prompts[24], call.state.displayMode);
  } else {
    showAreaList = true;
  }
}

void ResultList(Call& call, std::string_view heading, std::string_view mode) {
  const ListKeys keys = KeysOf(call.prompts[10]);
  const ListPaging paging{static_cast<long long>(call.hits.size()),
                          static_cast<long long>(call.state.screenLength) - 5};
  ListState state;
  long long last = 0;
  for (;;) {
    if (state.pageRedraw) last = DrawPage(call, heading, paging, state.first);
    state.pageRedraw = true;
    if (mode == "ANS") SendText(call.io, kLineEnd);
    double number = 0;
    const std::string answer = ListAnswer(call, keys, number);
    if (answer.empty() || answer == keys.next || answer == kNextPageMark) {
      state.first = NextPageFirst(paging, last);
    } else if (answer == keys.previous || answer == kPreviousPageMark) {
      state.first = PreviousPageFirst(paging, state.first);
    } else if (answer == keys.logoff) {
      Logoff(call, mode);
      CursorBackUp(call, mode, state);
    } else if (answer == keys.jump) {
      JumpToNumber(call, mode, state);
    } else if (answer == keys.leave) {
      return;
    } else {
      ShowText(call, call.hits[static_cast<size_t>(number) - 1], mode);
    }
  }
}

void ListAllCommand(Call& call) {
  // The list of all items replaces the hits of an earlier search. Items are numbered from 1, so
  // position k holds item k.
  call.hits.clear();
  for (size_t n = 1; n <= call.index.itemCount(); ++n) call.hits.push_back(n);
  ResultList(call, call.prompts[2], call.state.displayMode);
}

}  // namespace nelk

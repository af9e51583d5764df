// The builder's screen on a terminal: the 80x25 layout in ANSI cursor, colour and scrolling codes.
#include <algorithm>
#include <string>

#include "builder/builder_screen.h"
#include "builder/name_zones.h"
#include "builder/screen_buffer.h"

namespace nelk {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kNamesTop = 4;
constexpr int kNamesBottom = 20;
constexpr int kSummaryTop = 4;

constexpr std::string_view kBrightWhiteOnBlack = "\x1b[0;1;37;40m";
constexpr std::string_view kNormalColours = "\x1b[0m";
constexpr std::string_view kClearScreen = "\x1b[2J\x1b[H";
constexpr std::string_view kWholeScreenWindow = "\x1b[r";  // also homes the cursor
constexpr std::string_view kLineEnd = "\r\n";

// The bytes go out a few dozen status rows at a time: the sysop still sees the
// run move, and a fast disk is not held up by a write to the terminal for
// every item.
constexpr size_t kBlockSize = 4 * 1024;

std::string CursorTo(int row) { return "\x1b[" + std::to_string(row) + ";1H"; }

std::string Window(int top, int bottom) {
  return "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
}

// Sets rows top to bottom as the scrolling window, clears them and puts the
// cursor on the first.
std::string ClearedWindow(int top, int bottom) {
  std::string bytes = Window(top, bottom);
  for (int row = top; row <= bottom; ++row) bytes += CursorTo(row) + "\x1b[2K";
  return bytes + CursorTo(top);
}

// The rows a text takes from column 1 on a screen 80 columns wide.
int RowsTaken(std::string_view text) {
  return std::max(1, static_cast<int>((text.size() + kColumns - 1) / kColumns));
}

class TerminalScreen final : public BuilderScreen {
 public:
  explicit TerminalScreen(ScreenSink sink) : buffer_(std::move(sink), kBlockSize) {}
  ~TerminalScreen() override { Finish(); }
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void Start() override {
    buffer_.Append({kBrightWhiteOnBlack, kClearScreen});
    cursorRow_ = 1;
    lowestRow_ = 0;
  }

  void WriteRow(int row, std::string_view text) override {
    buffer_.Append({CursorTo(row), text, kLineEnd});
    Advance(row, text);
  }

  void ShowNames(const std::vector<std::string>& names) override {
    buffer_.Append(
        {ClearedWindow(kNamesTop, kNamesBottom), NameWindowBytes(names), kWholeScreenWindow});
    lowestRow_ = std::max(lowestRow_, kNamesBottom);
    cursorRow_ = 1;
  }

  void StartSummary() override {
    buffer_.Append({ClearedWindow(kSummaryTop, kRows)});
    windowSet_ = true;
    lowestRow_ = std::min(lowestRow_, kSummaryTop - 1);
    cursorRow_ = kSummaryTop;
  }

  void WriteLine(std::string_view text) override {
    buffer_.Append({text, kLineEnd});
    Advance(cursorRow_, text);
  }

  void Flush() override { buffer_.Flush(); }

  // The cursor goes to the row below the last text; below row 25 the screen
  // scrolls up one row to make room.
  void Finish() override {
    if (finished_) return;
    finished_ = true;
    std::string bytes = windowSet_ ? std::string(kWholeScreenWindow) : std::string();
    bytes += kNormalColours;
    const int below = lowestRow_ + 1;
    bytes += below <= kRows ? CursorTo(below) : CursorTo(kRows) + std::string(kLineEnd);
    buffer_.Append({bytes});
    buffer_.Flush();
  }

 private:
  // Text written from column 1 of row, followed by a line end.
  void Advance(int row, std::string_view text) {
    const int rows = RowsTaken(text);
    lowestRow_ = std::max(lowestRow_, std::min(kRows, row + rows - 1));
    cursorRow_ = std::min(kRows, row + rows);
  }

  ScreenBuffer buffer_;
  int cursorRow_ = 1;
  int lowestRow_ = 0;       // the lowest row that holds text
  bool windowSet_ = false;  // a window other than the whole screen is in force
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<BuilderScreen> MakeTerminalScreen(ScreenSink sink) {
  return std::make_unique<TerminalScreen>(std::move(sink));
}

}  // namespace nelk

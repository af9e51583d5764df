// The builder's screen: the operations of its 80x25 layout, on a terminal or as plain lines.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nelk {

/// Where a screen's bytes go: standard output, or a string in tests.
using ScreenSink = std::function<void(std::string_view bytes)>;

/// The builder's screen. Rows are numbered from 1; the name window is rows
/// 4 to 20. On a terminal the operations place the cursor, colour and scroll
/// (TerminalScreen); elsewhere each text becomes a line (PlainScreen). Both
/// hold their bytes back and write them a block at a time; Flush and Finish
/// write out what is held.
class BuilderScreen {
 public:
  virtual ~BuilderScreen() = default;

  /// Clears the screen in bright white on black (the start of every run).
  virtual void Start() = 0;
  /// Writes text from column 1 of the row, then a line end; the row is not
  /// cleared first.
  virtual void WriteRow(int row, std::string_view text) = 0;
  /// Clears the window of rows 4 to 20 and writes the names into it in
  /// their 14-column zones, scrolling it when it is full.
  virtual void ShowNames(const std::vector<std::string>& names) = 0;
  /// Makes rows 4 to 25 the window and clears it, for the summary.
  virtual void StartSummary() = 0;
  /// Writes a summary line at the cursor, then a line end.
  virtual void WriteLine(std::string_view text) = 0;
  /// Writes out the bytes held back so far, for a screen that must be
  /// current (before the run waits on the disk, after each directory).
  virtual void Flush() = 0;
  /// Leaves the screen for whatever comes next: on a terminal the colours
  /// and the scrolling window are put back and the cursor goes below the
  /// last text; then everything held is written out. Later calls do nothing.
  virtual void Finish() = 0;
};

/// The screen for a terminal: ANSI cursor, colour and scrolling codes. Its
/// destructor finishes it.
std::unique_ptr<BuilderScreen> MakeTerminalScreen(ScreenSink sink);

/// The screen for a pipe or a file (a cron job's mail): every text of a row
/// or line, and every row of names, becomes one line ended by LF.
std::unique_ptr<BuilderScreen> MakePlainScreen(ScreenSink sink);

}  // namespace nelk

// The builder's screen as plain lines, for a pipe or a file: the same texts, one line each.
#include <string>

#include "builder/builder_screen.h"
#include "builder/name_zones.h"
#include "builder/screen_buffer.h"

namespace nelk {
namespace {

// Lines are gathered and written a block at a time: a pipe or a file needs no
// write per item, and nobody watches it line by line.
constexpr size_t kBlockSize = 16 * 1024;

class PlainScreen final : public BuilderScreen {
 public:
  explicit PlainScreen(ScreenSink sink) : buffer_(std::move(sink), kBlockSize) {}
  PlainScreen(const PlainScreen&) = delete;
  PlainScreen& operator=(const PlainScreen&) = delete;

  void Start() override {}
  void WriteRow(int, std::string_view text) override { WriteLine(text); }
  void ShowNames(const std::vector<std::string>& names) override {
    for (const std::string& row : NameRows(names)) WriteLine(row);
  }
  void StartSummary() override {}
  void WriteLine(std::string_view text) override { buffer_.Append({text, "\n"}); }
  void Flush() override { buffer_.Flush(); }
  void Finish() override { buffer_.Flush(); }

 private:
  ScreenBuffer buffer_;
};

}  // namespace

std::unique_ptr<BuilderScreen> MakePlainScreen(ScreenSink sink) {
  return std::make_unique<PlainScreen>(std::move(sink));
}

}  // namespace nelk

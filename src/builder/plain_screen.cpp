// The builder's screen as plain lines, for a pipe or a file: the same texts, one line each.
#include <string>

#include "builder/builder_screen.h"
#include "builder/name_zones.h"

namespace nelk {
namespace {

class PlainScreen final : public BuilderScreen {
 public:
  explicit PlainScreen(ScreenSink sink) : sink_(std::move(sink)) {}

  void Start() override {}
  void WriteRow(int, std::string_view text) override { WriteLine(text); }
  void ShowNames(const std::vector<std::string>& names) override {
    std::string lines;
    for (const std::string& row : NameRows(names)) lines += row + "\n";
    if (!lines.empty()) sink_(lines);
  }
  void StartSummary() override {}
  void WriteLine(std::string_view text) override { sink_(std::string(text) + "\n"); }
  void Finish() override {}

 private:
  ScreenSink sink_;
};

}  // namespace

std::unique_ptr<BuilderScreen> MakePlainScreen(ScreenSink sink) {
  return std::make_unique<PlainScreen>(std::move(sink));
}

}  // namespace nelk

// The size of a caller's screen as the terminal reports it, and which reports are believed.
#include "terminal/window_size.h"

namespace nelk {
namespace {

constexpr int kLeastRows = 10;
constexpr int kLeastColumns = 20;
constexpr int kTooMany = 999;
constexpr size_t kNawsDataBytes = 4;

int TwoBytes(std::string_view data, size_t at) {
  return static_cast<unsigned char>(data[at]) * 256 + static_cast<unsigned char>(data[at + 1]);
}

}  // namespace

bool PlausibleHeight(int rows) { return rows >= kLeastRows && rows < kTooMany; }

bool PlausibleWidth(int columns) { return columns >= kLeastColumns && columns < kTooMany; }

std::optional<WindowSize> NawsWindowSize(std::string_view data) {
  if (data.size() != kNawsDataBytes) return std::nullopt;
  const WindowSize size{TwoBytes(data, 0), TwoBytes(data, 2)};
  if (!PlausibleWidth(size.width) || !PlausibleHeight(size.height)) return std::nullopt;
  return size;
}

}  // namespace nelk

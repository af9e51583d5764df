// The telnet receive engine: the caller's data bytes out of a telnet stream, without I/O.
#include "terminal/telnet_filter.h"

namespace nelk {
namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kDont = 254;
constexpr unsigned char kWill = 251;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;
// More subnegotiation data than a NAWS report holds is kept only this far.
constexpr size_t kSubDataKept = 5;

}  // namespace

std::string TelnetFilter::Feed(std::string_view raw) {
  std::string data;
  data.reserve(raw.size());
  for (const char c : raw) {
    if (Step(static_cast<unsigned char>(c))) data.push_back(c);
  }
  return data;
}

bool TelnetFilter::Step(unsigned char byte) {
  switch (state_) {
    case State::kData:
      if (byte != kIac) return true;
      state_ = State::kCommand;
      return false;
    case State::kCommand:
      return Command(byte);
    case State::kOption:
      state_ = State::kData;
      ++negotiations_;
      return false;
    case State::kSubOption:
      nawsSub_ = byte == kNawsOption;
      subData_.clear();
      state_ = byte == kIac ? State::kSubCommand : State::kSub;
      return false;
    case State::kSub:
      if (byte == kIac) {
        state_ = State::kSubCommand;
      } else {
        SubByte(byte);
      }
      return false;
    case State::kSubCommand:
      if (byte == kSe) {
        EndSub();
        state_ = State::kData;
      } else if (byte == kIac) {
        SubByte(byte);  // an escaped 255 inside the subnegotiation
        state_ = State::kSub;
      } else {
        // A command other than SE cuts the subnegotiation short; a caller that
        // never closes it properly must not swallow the rest of the call.
        Command(byte);
      }
      return false;
  }
  return false;
}

bool TelnetFilter::Command(unsigned char byte) {
  if (byte == kIac) {
    state_ = State::kData;
    return true;
  }
  if (byte >= kWill && byte <= kDont) {
    state_ = State::kOption;
  } else if (byte == kSb) {
    state_ = State::kSubOption;
  } else {
    state_ = State::kData;  // NOP, GA, AYT, a stray SE and the like
  }
  return false;
}

void TelnetFilter::SubByte(unsigned char byte) {
  if (nawsSub_ && subData_.size() < kSubDataKept) subData_.push_back(static_cast<char>(byte));
}

void TelnetFilter::EndSub() {
  if (!nawsSub_) return;
  if (const std::optional<WindowSize> size = NawsWindowSize(subData_)) windowSize_ = size;
  nawsSub_ = false;
}

void AppendTelnetData(std::string& queue, std::string_view bytes) {
  for (size_t from = 0; from < bytes.size();) {
    const size_t iac = bytes.find(static_cast<char>(kIac), from);
    if (iac == std::string_view::npos) {
      queue.append(bytes.substr(from));
      return;
    }
    queue.append(bytes.substr(from, iac - from + 1));
    queue.push_back(static_cast<char>(kIac));  // a data byte 255 goes out doubled
    from = iac + 1;
  }
}

}  // namespace nelk

// A scripted local console for in-process tests.
#include "fakes/fake_console.h"

namespace nelk::testing {

FakeConsole::FakeConsole(FakeClock& clock) : input_(clock) {}

void FakeConsole::Type(std::string_view keys, double after) { input_.Type(keys, after); }

void FakeConsole::CloseAfter(double after) { input_.EndAfter(after); }

void FakeConsole::Arrive() { input_.Arrive(keys_); }

bool FakeConsole::KeyWaiting() {
  Arrive();
  return !keys_.empty();
}

int FakeConsole::ReadKey() {
  Arrive();
  return TakeFirstByte(keys_);
}

void FakeConsole::FlushKeys() {
  Arrive();
  keys_.clear();
}

// Keys that arrived before the close still count: with a key due after 1 s and the close after 2
// s, this stays false at 2 s until ReadKey or FlushKeys has emptied keys_.
bool FakeConsole::Closed() {
  Arrive();
  return input_.Ended() && keys_.empty();
}

}  // namespace nelk::testing

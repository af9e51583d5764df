// The end of the door: the wait for the caller's terminal to take the last screen, and which ends skip it.
#include "door/exit_door.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "door/logoff.h"
#include "door/watchdog.h"
#include "fakes/door_run.h"
#include "fakes/fake_call.h"

namespace nelk {
namespace {

using testing::FakeCall;
using testing::RunDoorStep;
using testing::TextFile;

// Ends a call through RunDoorStep in several ways and then reads from the fake line which waits
// for output the door asked for. A log-off with the caller still there must ask for exactly one,
// once the exit screen is out; a lost carrier, a signal or a fatal status must ask for none.
TEST(ExitDoor, ALogOffWaitsForTheExitScreenToBeTakenAskingOnlyAnAnsiTerminal) {
  for (const char* mode : {"ANS", "ASC"}) {
    SCOPED_TRACE(mode);
    FakeCall fake;
    fake.Connect(1);
    fake.call.state.displayMode = mode;
    fake.dir.Write(std::string("EXIT.") + mode, TextFile({"Bye", "Come back"}));
    ASSERT_TRUE(RunDoorStep([&] { LogOffCaller(fake.call, mode); }));
    ASSERT_EQ(1u, fake.line->outputWaits().size());
    const auto& wait = fake.line->outputWaits().front();
    EXPECT_EQ(kOutputTakenSeconds, wait.seconds);
    EXPECT_EQ(std::string(mode) == "ANS", wait.askTerminal);
    // sentBefore is compared with all that was sent in the whole step, so this also fails if
    // anything goes out after the wait.
    EXPECT_EQ(fake.line->sent().size(), wait.sentBefore) << "the wait comes after the screen";
  }
}

TEST(ExitDoor, EndsWithoutTheCallerOrWithASignalOrAFatalErrorDoNotWait) {
  const struct {
    const char* name;
    std::function<void(FakeCall&)> end;
  } kEnds[] = {
      {"carrier lost", [](FakeCall& f) {
         f.line->DropCarrierAfter(0);
         CarrierLost(f.call);
       }},
      {"signal", [](FakeCall& f) { ExitDoor(f.call, kExitNormal, SIGTERM); }},
      {"fatal", [](FakeCall& f) { ExitDoor(f.call, kExitFatal); }},
  };
  for (const auto& e : kEnds) {
    SCOPED_TRACE(e.name);
    FakeCall fake;
    fake.Connect(1);
    fake.call.state.displayMode = "ANS";
    // The step must really end the door: an end that merely returned would also leave the list of
    // waits empty.
    ASSERT_TRUE(RunDoorStep([&] { e.end(fake); }));
    EXPECT_TRUE(fake.line->outputWaits().empty());
  }
}

}  // namespace
}  // namespace nelk

// The door program: the real host wired to start-up, and every end of the call.
#pragma once

namespace nelk {

/// Runs the door for one call and returns its exit status. A call ended by
/// SIGINT or SIGTERM raises that signal again once the terminals and the
/// line are put back.
int RunDoor(int argc, const char* const* argv);

}  // namespace nelk

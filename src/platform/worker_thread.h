// Threads that do a piece of work beside the door's own, leaving its signals to it.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace nelk {

/// Starts a thread running body with every signal the program ends on (or
/// ignores) blocked in it, so that the host gives such a signal to the
/// program's own thread, whose waits and host calls are the ones it must
/// break. Faults of the thread itself (SIGSEGV, SIGABRT, ...) are left
/// unblocked. Throws std::system_error when no thread can be made.
std::thread StartWorkerThread(std::function<void()> body);

}  // namespace nelk

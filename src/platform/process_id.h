// The running program's process id, which tells the lines of calls apart in a shared log.
#pragma once

namespace nelk {

/// The id of this process.
int ProcessId();

}  // namespace nelk

// The running program's process id, which tells the lines of calls apart in a shared log.
#include "platform/process_id.h"

#include <unistd.h>

namespace nelk {

int ProcessId() { return static_cast<int>(getpid()); }

}  // namespace nelk

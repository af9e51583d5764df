// How often a long output looks for the caller's stop key: after its first piece, then every 2 KiB.
#include "door/stop_key_looks.h"

#include "door/input_line.h"

namespace nelk {

bool LookForStopKey(Call& call, StopKeyLooks& looks) {
  looks.Looked();
  return CheckAbortKey(call);
}

}  // namespace nelk

// The sample setup of examples/ in a scratch directory, for calls of the real door.
#pragma once

#include <string>
#include <vector>

#include "harness/door_process.h"
#include "support/scratch_dir.h"

namespace nelk {

/// Copies examples/ of the source tree into dir, without the NELK.LOG a
/// sysop's run may have left there, and gives the options that start the
/// door on the line with args in it: the directory is its home and drive N.
/// Throws std::filesystem::filesystem_error when the copy fails.
DoorOptions SampleSetupDoor(const ScratchDir& dir, LineKind line, std::vector<std::string> args);

}  // namespace nelk

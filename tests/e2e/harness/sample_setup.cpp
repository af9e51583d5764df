// The sample setup of examples/ in a scratch directory, for calls of the real door.
#include "harness/sample_setup.h"

#include <filesystem>
#include <utility>

#include "harness/test_board.h"

namespace nelk {

DoorOptions SampleSetupDoor(const ScratchDir& dir, LineKind line, std::vector<std::string> args) {
  std::filesystem::copy(std::string(NELK_SOURCE_DIR) + "/examples", dir.path(),
                        std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir.PathOf("NELK.LOG"));
  // The sample's DIR.FIL names its directories on drive N.
  DoorOptions options = BoardDoor(dir, line, std::move(args));
  options.env = {{"NELK_DRIVE_N", dir.path()}};
  return options;
}

}  // namespace nelk

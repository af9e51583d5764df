// The door's command line for the caller a drop file describes.
#include "launcher/door_arguments.h"

#include <algorithm>

#include "shared/bytes.h"

namespace nelk {

// Turns a parsed drop file into the door's switches, keeping no state between calls.
// ChooseDoorPort settles the port, asking lookup only about handles above 0, and DoorArguments
// takes such a port and builds the list.
DoorPort ChooseDoorPort(const DropFile& drop, const CallerLookup& lookup) {
  if (drop.comm == CommType::kLocal) return std::nullopt;
  if (drop.handle <= 0) return 0;
  return lookup(drop.handle).value_or(0);
}

std::string DoorUserName(const DropFile& drop) {
  std::string name = Trim(drop.alias).empty() ? drop.realName : drop.alias;
  // Done before the final Trim, so a dash at either end goes too: "-Al-" becomes " Al " and then
  // "Al".
  std::replace(name.begin(), name.end(), '-', ' ');
  return Trim(name);
}

bool HoldsIdleLimit(const std::vector<std::string>& further) {
  return std::any_of(further.begin(), further.end(), [](const std::string& argument) {
    return argument.find("-W") != std::string::npos || argument.find("-w") != std::string::npos;
  });
}

std::vector<std::string> DoorArguments(const DropFile& drop, DoorPort port,
                                       const std::vector<std::string>& further) {
  std::vector<std::string> arguments;
  // Tests for presence, not value: port 0 still gives "-P0".
  if (port) arguments.push_back("-P" + std::to_string(*port));
  if (const std::string name = DoorUserName(drop); !name.empty()) arguments.push_back("-N" + name);
  // A negative count would also put a second "-" in the switch; -5 gives "-T1".
  arguments.push_back("-T" + std::to_string(std::max(drop.minutesLeft, 1)));
  arguments.push_back(drop.ansi ? "-ANSI" : "-ASCII");
  if (drop.screenLength) arguments.push_back("-L" + std::to_string(*drop.screenLength));
  if (drop.node) arguments.push_back("-O" + std::to_string(*drop.node));
  if (!HoldsIdleLimit(further)) arguments.emplace_back(kDefaultIdleLimit);
  arguments.insert(arguments.end(), further.begin(), further.end());
  return arguments;
}

}  // namespace nelk

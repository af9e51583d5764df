// The door's command line for the caller a drop file describes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/drop_file.h"

namespace nelk {

/// The door's -P: nullopt a local call (no -P), 0 standard input and output,
/// n the inherited descriptor n.
using DoorPort = std::optional<int>;

/// Which descriptor to give the door for a comm handle (CallerDescriptor in
/// the launcher); nullopt when the handle is no caller's line here.
using CallerLookup = std::function<std::optional<int>(long handle)>;

/// The -P for a drop file: none for a local call; for a call on a port or
/// socket the descriptor lookup gives for its handle, and 0 (standard input
/// and output) for a handle of 0 or below or one lookup refuses.
DoorPort ChooseDoorPort(const DropFile& drop, const CallerLookup& lookup);

/// The name the door gets: the alias, or the real name when there is no
/// alias; each "-" (which would start a new switch) made a blank, the blanks
/// round it removed. Empty when the drop file names no one.
std::string DoorUserName(const DropFile& drop);

/// The idle limit the door gets unless the further switches give one: no
/// BBS sets one, and a caller who walks away must not hold the node until
/// the time limit.
inline constexpr std::string_view kDefaultIdleLimit = "-W10";

/// True when the further switches hold a -W: a "-" followed by W in either
/// case, where the door, which splits its command line at each "-", reads an
/// idle limit (or a command error).
bool HoldsIdleLimit(const std::vector<std::string>& further);

/// The door's arguments, one switch each: -P<port> (when there is one),
/// -N<name> (when there is one), -T<minutes> (at least 1, as -T0 would be no
/// limit), -ANSI or -ASCII, -L<lines> (when the drop file gives the screen
/// length), -O<node> (when it gives the node), -W10 (unless the further
/// switches hold a -W), then the further switches as given, which the door
/// reads later and so override the drop file's.
std::vector<std::string> DoorArguments(const DropFile& drop, DoorPort port,
                                       const std::vector<std::string>& further);

}  // namespace nelk

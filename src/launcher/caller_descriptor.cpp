// Whether a handle from the drop file is the caller's line, open in this process.
#include "launcher/caller_descriptor.h"

#include <climits>

#include "platform/descriptor_copy.h"
#include "platform/line_kind.h"

namespace nelk {
namespace {

// The first descriptor after standard input, output and error.
constexpr int kFirstFreeDescriptor = 3;

}  // namespace

std::optional<int> CallerDescriptor(long handle) {
  if (handle < 1 || handle > INT_MAX) return std::nullopt;
  const int fd = static_cast<int>(handle);
  // A closed descriptor is neither a socket nor a terminal.
  if (!IsSocket(fd) && !IsTerminal(fd)) return std::nullopt;
  if (fd <= kHighestDoorDescriptor) return fd;
  // The door's switch cannot name this descriptor: a copy in reach takes its place.
  return CopyDescriptorWithin(fd, kFirstFreeDescriptor, kHighestDoorDescriptor);
}

}  // namespace nelk

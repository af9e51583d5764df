// Standard output as a program's screen: whether it is a terminal, and writing to it.
#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>

namespace nelk {
namespace {

bool outputLost = false;

}  // namespace

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

void WriteStandardOutput(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size() && !outputLost) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      outputLost = true;
    }
  }
}

}  // namespace nelk

// Standard error kept off the caller's line: which descriptors are one endpoint, which the line.
#include "platform/standard_error.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/line_kind.h"
#include "platform/test_descriptors.h"

namespace nelk {
namespace {

using fdtest::OwnedFd;

// Puts another open file under a descriptor number for as long as it lives.
class Swapped {
 public:
  Swapped(int target, int with) : target_(target), saved_(dup(target)) { dup2(with, target); }
  ~Swapped() { dup2(saved_.get(), target_); }
  Swapped(const Swapped&) = delete;
  Swapped& operator=(const Swapped&) = delete;

 private:
  int target_;
  OwnedFd saved_;
};

TEST(SameEndpoint, CopiesAndTerminalsOpenedTwiceAreOneEndpoint) {
  const fdtest::DescriptorPair sockets = fdtest::UnixSocketPair();
  const fdtest::DescriptorPair tcp = fdtest::TcpPair();
  const fdtest::DescriptorPair pty = fdtest::PtyPair();
  const fdtest::DescriptorPair pipe = fdtest::InputPipe();
  ASSERT_GE(tcp.line.get(), 0);
  ASSERT_GE(pty.line.get(), 0);
  const OwnedFd socketCopy(dup(sockets.line.get()));
  const OwnedFd tcpCopy(dup(tcp.line.get()));
  const OwnedFd pipeCopy(dup(pipe.line.get()));
  // The BBS's pseudo-terminal as its own opening, as a shell's 2> would give it.
  const OwnedFd ptyAgain(open(ptsname(pty.caller.get()), O_RDWR | O_NOCTTY));
  const OwnedFd null(open("/dev/null", O_RDWR));
  ASSERT_GE(ptyAgain.get(), 0);
  struct Case {
    const char* name;
    int a;
    int b;
    bool same;
  };
  const Case kCases[] = {
      {"a socket and its copy", sockets.line.get(), socketCopy.get(), true},
      {"the two ends of a socket pair", sockets.line.get(), sockets.caller.get(), false},
      {"a TCP connection and its copy", tcp.line.get(), tcpCopy.get(), true},
      {"the two ends of a TCP connection", tcp.line.get(), tcp.caller.get(), false},
      {"a pipe and its copy", pipe.line.get(), pipeCopy.get(), true},
      {"a terminal opened twice", pty.line.get(), ptyAgain.get(), true},
      {"a terminal and its master", pty.line.get(), pty.caller.get(), false},
      {"a terminal and /dev/null", pty.line.get(), null.get(), false},
      {"a socket and a terminal", sockets.line.get(), pty.line.get(), false},
      {"a descriptor that is not open", sockets.line.get(), 1000, false},
      {"no descriptor", -1, -1, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.same, SameEndpoint(c.a, c.b)) << c.name;
    EXPECT_EQ(c.same, SameEndpoint(c.b, c.a)) << c.name;
  }
}

TEST(IsCallersLine, TheLinesDescriptorAndForAReadOnlyStandardInputStandardOutput) {
  const fdtest::DescriptorPair socket = fdtest::UnixSocketPair();
  const fdtest::DescriptorPair other = fdtest::UnixSocketPair();
  const OwnedFd socketCopy(dup(socket.line.get()));
  EXPECT_TRUE(IsCallersLine(socketCopy.get(), socket.line.get()));
  EXPECT_FALSE(IsCallersLine(other.line.get(), socket.line.get()));
  EXPECT_FALSE(IsCallersLine(socketCopy.get(), -1));

  // A stdio door on pipes: the line reads standard input (read-only) and its
  // output goes to standard output, the other pipe.
  const fdtest::DescriptorPair input = fdtest::InputPipe();
  const fdtest::DescriptorPair output = fdtest::InputPipe();
  bool outputIsLine = false;
  bool otherIsLine = true;
  bool outputIsLineOfReadWriteInput = true;
  {
    const Swapped in(STDIN_FILENO, input.line.get());
    const Swapped out(STDOUT_FILENO, output.caller.get());
    const OwnedFd outputCopy(dup(output.caller.get()));
    outputIsLine = IsCallersLine(outputCopy.get(), STDIN_FILENO);
    otherIsLine = IsCallersLine(other.line.get(), STDIN_FILENO);
    // A standard input that is read and written (a socket) is all of the line.
    const Swapped socketIn(STDIN_FILENO, socket.line.get());
    outputIsLineOfReadWriteInput = IsCallersLine(outputCopy.get(), STDIN_FILENO);
  }
  EXPECT_TRUE(outputIsLine);
  EXPECT_FALSE(otherIsLine);
  EXPECT_FALSE(outputIsLineOfReadWriteInput);
}

}  // namespace
}  // namespace nelk

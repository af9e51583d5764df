// Tests of telling the caller's line among the descriptors a drop file's handle may name.
#include "launcher/caller_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/test_descriptors.h"

namespace nelk {
namespace {

using fdtest::OwnedFd;

TEST(CallerDescriptor, TakesSocketsAndTerminalsOnly) {
  const fdtest::DescriptorPair tcp = fdtest::TcpPair();
  const fdtest::DescriptorPair unixSocket = fdtest::UnixSocketPair();
  const fdtest::DescriptorPair pty = fdtest::PtyPair();
  const fdtest::DescriptorPair pipe = fdtest::InputPipe();
  const OwnedFd file(open("/dev/null", O_RDONLY | O_CLOEXEC));
  OwnedFd closed(open("/dev/null", O_RDONLY | O_CLOEXEC));
  // The number outlives its descriptor, which gives the "closed" case a handle that was valid a
  // moment ago. It is opened after all the others, so none of them can take the freed number.
  const int closedNumber = closed.get();
  closed.Close();
  ASSERT_GE(tcp.line.get(), 0);
  ASSERT_GE(unixSocket.line.get(), 0);
  ASSERT_GE(pty.line.get(), 0);
  ASSERT_GE(pipe.line.get(), 0);
  struct Case {
    const char* name;
    // A long can hold a handle that fits no int: 1L << 40 cut to 32 bits would be 0, which is a
    // possible descriptor.
    long handle;
    std::optional<int> descriptor;
  };
  const Case kCases[] = {
      {"TCP socket", tcp.line.get(), tcp.line.get()},
      {"unix socket", unixSocket.line.get(), unixSocket.line.get()},
      {"terminal", pty.line.get(), pty.line.get()},
      {"pipe", pipe.line.get(), std::nullopt},
      {"file", file.get(), std::nullopt},
      {"closed", closedNumber, std::nullopt},
      {"0", 0, std::nullopt},
      {"-1", -1, std::nullopt},
      {"beyond any descriptor", 1L << 40, std::nullopt},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(CallerDescriptor(c.handle), c.descriptor) << c.name;
  }
}

TEST(CallerDescriptor, MovesAHighHandleWithinTheDoorsReach) {
  const fdtest::DescriptorPair tcp = fdtest::TcpPair();
  ASSERT_GE(tcp.line.get(), 0);
  // Asks for the lowest free number from 300 up, with close-on-exec set. The clear flag checked at
  // the end must therefore come from CallerDescriptor and not from this copy.
  const OwnedFd high(fcntl(tcp.line.get(), F_DUPFD_CLOEXEC, 300));
  ASSERT_GE(high.get(), 300);
  const std::optional<int> low = CallerDescriptor(high.get());
  ASSERT_TRUE(low);
  // Takes ownership at once, so the moved descriptor is closed even when a later assertion ends
  // the test.
  const OwnedFd copy(*low);
  // Numbers 0 to 2 are standard input, output and error, which the caller's line must not replace.
  EXPECT_GE(*low, 3);
  EXPECT_LE(*low, kHighestDoorDescriptor);
  // The same socket, inherited by the door.
  struct stat a {}, b {};
  ASSERT_EQ(fstat(high.get(), &a), 0);
  ASSERT_EQ(fstat(*low, &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
  EXPECT_EQ(fcntl(*low, F_GETFD) & FD_CLOEXEC, 0);
}

}  // namespace
}  // namespace nelk

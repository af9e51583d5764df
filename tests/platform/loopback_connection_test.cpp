// Tests of connecting to a loopback port: the connection on the chosen descriptor, inherited, nothing else left open.
#include "platform/loopback_connection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>

#include "platform/test_descriptors.h"

namespace nelk {
namespace {

using fdtest::OwnedFd;

// The number the next descriptor opened gets.
int LowestFreeDescriptor() { return OwnedFd(open("/dev/null", O_RDONLY | O_CLOEXEC)).get(); }

TEST(ConnectLoopback, PutsTheConnectionOnTheDescriptorInherited) {
  struct Case {
    const char* name;
    bool targetOpen;  // else the target is the lowest free number, which the socket itself gets
  };
  const Case kCases[] = {
      {"target open on something else", true},
      {"target free", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fdtest::Listener listener = fdtest::Listen();
    ASSERT_NE(listener.port, 0);
    const OwnedFd target(c.targetOpen ? open("/dev/null", O_RDONLY | O_CLOEXEC)
                                      : LowestFreeDescriptor());
    const size_t openBefore = fdtest::OpenDescriptorCount();
    ASSERT_FALSE(ConnectLoopback(listener.port, target.get()));
    // The target alone is added; the socket it was copied from is closed.
    EXPECT_EQ(fdtest::OpenDescriptorCount(), openBefore + (c.targetOpen ? 0 : 1));
    EXPECT_EQ(fcntl(target.get(), F_GETFD) & FD_CLOEXEC, 0);
    pollfd waiting{listener.fd.get(), POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 5000), 1);
    const OwnedFd accepted(accept(listener.fd.get(), nullptr, nullptr));
    ASSERT_GE(accepted.get(), 0);
    fdtest::WriteAll(target.get(), "hello");
    EXPECT_EQ(fdtest::ReadFor(accepted.get(), 5, 5.0), "hello");
  }
}

TEST(ConnectLoopback, NamesTheFailedCallAndLeavesNothingOpen) {
  int port = 0;
  {
    const fdtest::Listener closed = fdtest::Listen();  // a port that was free a moment ago
    port = closed.port;
  }
  ASSERT_NE(port, 0);
  // A free target: the socket of the attempt is on it until the attempt fails.
  const int target = LowestFreeDescriptor();
  const size_t openBefore = fdtest::OpenDescriptorCount();
  const std::optional<LoopbackFailure> failure = ConnectLoopback(port, target);
  ASSERT_TRUE(failure);
  EXPECT_EQ(std::string(failure->call), "connect");
  EXPECT_EQ(failure->err, ECONNREFUSED);
  EXPECT_EQ(fdtest::OpenDescriptorCount(), openBefore);
  EXPECT_EQ(fcntl(target, F_GETFD), -1);
}

}  // namespace
}  // namespace nelk

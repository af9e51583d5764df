// Tests of connecting back to a BBS's loopback port: the connection on the given descriptor, inherited.
#include "launcher/connect_back.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "launcher/launcher_error.h"
#include "platform/test_descriptors.h"

namespace nelk {
namespace {

using fdtest::OwnedFd;

// A listening socket on 127.0.0.1 and the port it got.
struct Listener {
  OwnedFd fd;
  int port = 0;
};

Listener Listen() {
  Listener listener{OwnedFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), 0};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  if (bind(listener.fd.get(), generic, size) == 0 && listen(listener.fd.get(), 1) == 0 &&
      getsockname(listener.fd.get(), generic, &size) == 0) {
    listener.port = ntohs(address.sin_port);
  }
  return listener;
}

TEST(ConnectBack, PutsTheConnectionOnTheDescriptorInherited) {
  const Listener listener = Listen();
  ASSERT_NE(listener.port, 0);
  // The target is a descriptor of the test's own, open on something else.
  const OwnedFd target(open("/dev/null", O_RDONLY | O_CLOEXEC));
  ConnectBack(listener.port, target.get());
  EXPECT_EQ(fcntl(target.get(), F_GETFD) & FD_CLOEXEC, 0);
  pollfd waiting{listener.fd.get(), POLLIN, 0};
  ASSERT_EQ(poll(&waiting, 1, 5000), 1);
  const OwnedFd accepted(accept(listener.fd.get(), nullptr, nullptr));
  ASSERT_GE(accepted.get(), 0);
  fdtest::WriteAll(target.get(), "hello");
  EXPECT_EQ(fdtest::ReadFor(accepted.get(), 5, 5.0), "hello");
}

TEST(ConnectBack, FailsWithThePortWhenNoOneListens) {
  int port = 0;
  {
    const Listener closed = Listen();  // a port that was free a moment ago
    port = closed.port;
  }
  ASSERT_NE(port, 0);
  const OwnedFd target(open("/dev/null", O_RDONLY | O_CLOEXEC));
  try {
    ConnectBack(port, target.get());
    FAIL() << "connected to a closed port";
  } catch (const LauncherError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot connect to 127.0.0.1:" + std::to_string(port) +
                  " (connect): Connection refused");
  }
}

}  // namespace
}  // namespace nelk

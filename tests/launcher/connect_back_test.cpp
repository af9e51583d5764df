// Tests of connecting back to a BBS's loopback port: the launcher's message when it cannot.
#include "launcher/connect_back.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "launcher/launcher_error.h"
#include "platform/test_descriptors.h"

namespace nelk {
namespace {

using fdtest::OwnedFd;

TEST(ConnectBack, FailsWithThePortWhenNoOneListens) {
  int port = 0;
  {
    const fdtest::Listener closed = fdtest::Listen();  // a port that was free a moment ago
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

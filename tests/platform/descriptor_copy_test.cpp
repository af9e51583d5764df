// Tests of copying a descriptor onto a number within a range: the lowest free one from its start, or none.
#include "platform/descriptor_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "platform/test_descriptors.h"

namespace nelk {
namespace {

using fdtest::OwnedFd;

OwnedFd OpenNull() { return OwnedFd(open("/dev/null", O_RDONLY | O_CLOEXEC)); }

TEST(CopyDescriptorWithin, TakesTheLowestFreeNumberFromTheStartOfTheRange) {
  // Each the lowest free number when opened; the first and the last then free again.
  OwnedFd below = OpenNull();
  const OwnedFd original = OpenNull();
  OwnedFd above = OpenNull();
  ASSERT_LT(below.get(), original.get());
  ASSERT_LT(original.get(), above.get());
  const int aboveNumber = above.get();
  below.Close();
  above.Close();
  const std::optional<int> copy = CopyDescriptorWithin(original.get(), original.get(), 1000);
  ASSERT_TRUE(copy);
  const OwnedFd copied(*copy);
  EXPECT_EQ(*copy, aboveNumber);
}

TEST(CopyDescriptorWithin, ClosesTheCopyWhenNoNumberInTheRangeIsFree) {
  const OwnedFd original = OpenNull();
  const size_t openBefore = fdtest::OpenDescriptorCount();
  // The range is the original's own number, which is taken.
  EXPECT_EQ(CopyDescriptorWithin(original.get(), original.get(), original.get()), std::nullopt);
  EXPECT_EQ(fdtest::OpenDescriptorCount(), openBefore);
}

}  // namespace
}  // namespace nelk

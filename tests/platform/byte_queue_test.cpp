// The byte queue of a caller's line: bytes out in the order they went in, whatever the pieces.
#include "platform/byte_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace nelk {
namespace {

TEST(ByteQueue, PendingBytesStayInOrderThroughPartialTakesAndAppends) {
  struct Step {
    const char* append;
    size_t take;
    const char* pending;  // afterwards
  };
  // Takes of the smaller part, of the larger part (the next append drops the
  // written front), of everything, and appends to an emptied queue.
  const Step kSteps[] = {
      {"abcdef", 0, "abcdef"}, {"", 2, "cdef"},     {"gh", 0, "cdefgh"},
      {"", 5, "h"},            {"ij", 0, "hij"},    {"", 1, "ij"},
      {"", 2, ""},             {"klm", 0, "klm"},   {"", 3, ""},
      {"", 0, ""},             {"no", 1, "o"},      {"pqrstu", 6, "u"},
  };
  ByteQueue queue;
  for (const Step& s : kSteps) {
    queue.Tail().append(s.append);
    queue.Consume(s.take);
    EXPECT_EQ(queue.Pending(), s.pending) << s.append << " take " << s.take;
    EXPECT_EQ(queue.size(), std::string(s.pending).size());
    EXPECT_EQ(queue.empty(), std::string(s.pending).empty());
  }
  queue.Clear();
  EXPECT_TRUE(queue.empty());
}

TEST(ByteQueue, ManySmallTakesOfALargeQueueLoseNothing) {
  ByteQueue queue;
  std::string model;
  for (int i = 0; i < 2000; ++i) {
    const std::string piece = std::to_string(i) + ",";
    queue.Tail().append(piece);
    model += piece;
    const size_t take = std::min(model.size(), static_cast<size_t>(i % 5));
    queue.Consume(take);
    model.erase(0, take);
    ASSERT_EQ(queue.Pending(), model) << i;
  }
}

}  // namespace
}  // namespace nelk

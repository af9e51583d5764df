// The terminal's bytes as keys: cursor and page keys whole, a lone ESC the stop key.
#include "terminal/key_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelk {
namespace {

// Feeds bytes arriving at time at, then takes every whole key at time now.
std::vector<int> KeysOf(KeySequenceReader& reader, std::string_view bytes, double at, double now) {
  for (const char c : bytes) reader.Feed(c, at);
  std::vector<int> keys;
  while (const std::optional<int> key = reader.Take(now)) keys.push_back(*key);
  return keys;
}

std::vector<int> KeysOf(std::string_view bytes) {
  KeySequenceReader reader;
  return KeysOf(reader, bytes, 0, 0);
}

TEST(KeySequence, EachFormIsOneKey) {
  const struct {
    std::string_view sequence;
    int key;
  } cases[] = {
      {"\x1b[A", kKeyUp},       {"\x1b[B", kKeyDown},     {"\x1b[C", kKeyRight},
      {"\x1b[D", kKeyLeft},     {"\x1bOA", kKeyUp},       {"\x1bOB", kKeyDown},
      {"\x1bOC", kKeyRight},    {"\x1bOD", kKeyLeft},     {"\x1b[5~", kKeyPageUp},
      {"\x1b[6~", kKeyPageDown}, {"\x1b[1~", kKeyHome},   {"\x1b[4~", kKeyEnd},
      {"\x1b[H", kKeyHome},     {"\x1b[F", kKeyEnd},      {"\x1bOH", kKeyHome},
      {"\x1bOF", kKeyEnd},      {"\x1b[V", kKeyPageUp},   {"\x1b[U", kKeyPageDown},
      {"\x1b[K", kKeyEnd},      {"\x1b[1;5B", kKeyDown},  {"\x1b[3~", kKeyOther},
      {"\x1b[11~", kKeyOther},  {"\x1bOP", kKeyOther},    {"\x1b[24;80R", kKeyOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sequence.substr(1)));
    EXPECT_EQ(std::vector<int>{c.key}, KeysOf(c.sequence));
    EXPECT_EQ(c.key, KeyOfSequence(c.sequence));
  }
}

TEST(KeySequence, BytesAroundSequencesStayBytes) {
  EXPECT_EQ((std::vector<int>{'a', kKeyDown, 'b', 13}), KeysOf("a\x1b[Bb\r"));
  EXPECT_EQ((std::vector<int>{0x84, 127, 8}), KeysOf("\x84\x7f\b"));
}

TEST(KeySequence, EscapeThatStartsNoSequenceIsTheStopKeyAtOnce) {
  // ESC before another byte, before a second ESC, or in a sequence that goes
  // wrong: the ESC is a key by itself and the bytes after it are typed.
  EXPECT_EQ((std::vector<int>{27, 'x'}), KeysOf("\x1bx"));
  EXPECT_EQ((std::vector<int>{27, kKeyUp}), KeysOf("\x1b\x1b[A"));
  EXPECT_EQ((std::vector<int>{27, '[', 1, 'A'}), KeysOf("\x1b[\x01" "A"));
  // A sequence longer than any key's is no key.
  const std::string endless = "\x1b[" + std::string(20, '1');
  const std::vector<int> keys = KeysOf(endless);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(27, keys.front());
  EXPECT_EQ(static_cast<size_t>(1 + 1 + 20), keys.size());
}

TEST(KeySequence, LoneEscapeWaitsForTheRestOfASequence) {
  KeySequenceReader reader;
  EXPECT_TRUE(KeysOf(reader, "\x1b", 10.0, 10.0).empty());
  ASSERT_TRUE(reader.EscapeDeadline());
  EXPECT_DOUBLE_EQ(10.0 + kLoneEscapeSeconds, *reader.EscapeDeadline());
  // The rest of the sequence a little later: one key, nothing else.
  EXPECT_TRUE(KeysOf(reader, "[", 10.1, 10.1).empty());
  EXPECT_EQ(std::vector<int>{kKeyDown}, KeysOf(reader, "B", 10.2, 10.2));
  EXPECT_FALSE(reader.EscapeDeadline());
  // No rest: once the wait is over the ESC is the stop key.
  EXPECT_TRUE(KeysOf(reader, "\x1b", 20.0, 20.0 + kLoneEscapeSeconds / 2).empty());
  EXPECT_EQ(std::vector<int>{27}, KeysOf(reader, "", 0, 20.0 + kLoneEscapeSeconds));
  // An unfinished sequence gives back its bytes after its ESC.
  EXPECT_EQ((std::vector<int>{27, 'O'}), KeysOf(reader, "\x1bO", 30.0, 31.0));
}

TEST(KeySequence, PeekLeavesTheKeyAndClearForgetsAll) {
  KeySequenceReader reader;
  for (const char c : std::string_view("\x1b[6~q")) reader.Feed(c, 0);
  EXPECT_EQ(kKeyPageDown, reader.Peek(0));
  EXPECT_EQ(kKeyPageDown, reader.Take(0));
  EXPECT_EQ('q', reader.Peek(0));
  reader.Feed('\x1b', 0);
  reader.Clear();
  EXPECT_FALSE(reader.Peek(100));
  EXPECT_FALSE(reader.EscapeDeadline());
}

}  // namespace
}  // namespace nelk
